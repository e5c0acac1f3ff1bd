#pragma once

#include "blocs/content/content_filter.h"
#include "widgets/catalogue_list_model.h"

#include <QtQml/qqml.h>

class StorageRepository;

// The channel list of the live screen: the channels of one category ("recent" from the stored watched
// channels, "favorites" the liked ones), in the stored "sort-channel-type" order, narrowed by the content
// state's search text, channels of hidden categories left out. Worked out again only when an input changes;
// a like tells its one row, and in "favorites" or "recent" inserts or removes it.
class ChannelListModel : public CatalogueListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString categoryId READ categoryId WRITE setCategoryId NOTIFY categoryIdChanged)

public:
    enum Role {
        ChannelIdRole = Qt::UserRole + 1,
        NumberRole,
        TitleRole,
        IconRole,
        LogoSourceRole, // the logo for an Image, fetched with the channel's request headers
        LikedRole,
        AdultRole,
        CategoryAdultRole,
        ProviderNowRole
    };
    Q_ENUM(Role)

    explicit ChannelListModel(QObject *parent = nullptr);

    QString categoryId() const { return m_categoryId; }
    void setCategoryId(const QString &id);

    // The storage service the stored lists are read through; the screen's when none is given.
    void setStorage(StorageRepository *storage);

    // Reads "sort-channel-type" and "watched-channels" again and works the list out again.
    Q_INVOKABLE void reload();
    ChannelRef recordAt(int row) const { return m_rows.value(row); }
    // The row shown with channel number `number` (leading zeros aside): a number the playlist gives wins over
    // a row's position; -1 when no row has it.
    Q_INVOKABLE int rowOfNumber(const QString &number) const;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void categoryIdChanged();

private:
    qsizetype recordCount() const override { return m_rows.size(); }
    QString recordId(qsizetype row) const override { return m_rows[row]->id(); }
    void onListsReplaced() override { reload(); }
    void onStatePublished() override;
    void onRecordsChanged(ContentsType kind, const QStringList &ids) override;
    void onHiddenIdsChanged() override { refresh(); }

    // Null outside a screen when none was given.
    StorageRepository *storage() const;
    void watchMarks();
    QList<ChannelRef> computeRows() const;
    void refresh();

    StorageRepository *m_storage = nullptr;
    QString m_categoryId;
    QString m_searchText;
    QString m_sortType;
    QStringList m_watchedIds;
    QMetaObject::Connection m_marksChanged;
    QSet<QString> m_adultCategoryIds;
    QList<ChannelRef> m_rows;
};
