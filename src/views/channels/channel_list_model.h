#pragma once

#include "blocs/content/content_bloc.h"
#include "blocs/content/content_filter.h"
#include "blocs/parental/locked_categories.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqml.h>

class StorageRepository;

// The channel list of the live screen: the channels of one category ("recent" from the stored watched
// channels, "favorites" the liked ones), in the stored "sort-channel-type" order, narrowed by the content
// state's search text, channels of hidden categories left out. Worked out again only when an input changes;
// a like tells its one row, and in "favorites" or "recent" inserts or removes it.
class ChannelListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ContentBloc *contentBloc READ contentBloc WRITE setContentBloc NOTIFY contentBlocChanged)
    Q_PROPERTY(LockedCategories *lockedCategories READ lockedCategories WRITE setLockedCategories NOTIFY
                   lockedCategoriesChanged)
    Q_PROPERTY(QString categoryId READ categoryId WRITE setCategoryId NOTIFY categoryIdChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        ChannelIdRole = Qt::UserRole + 1,
        NumberRole,
        TitleRole,
        IconRole,
        LikedRole,
        AdultRole,
        CategoryAdultRole
    };
    Q_ENUM(Role)

    explicit ChannelListModel(QObject *parent = nullptr);

    ContentBloc *contentBloc() const { return m_contentBloc; }
    void setContentBloc(ContentBloc *bloc);
    LockedCategories *lockedCategories() const { return m_locked; }
    void setLockedCategories(LockedCategories *locked);
    QString categoryId() const { return m_categoryId; }
    void setCategoryId(const QString &id);
    int count() const { return int(m_rows.size()); }

    // The storage service the stored lists are read through; the registry's when none is given.
    void setStorage(StorageRepository *storage) { m_storage = storage; }

    Q_INVOKABLE QString idAt(int row) const;
    Q_INVOKABLE int indexOfId(const QString &id) const;
    // Reads "sort-channel-type" and "watched-channels" again and works the list out again.
    Q_INVOKABLE void reload();
    ChannelPtr recordAt(int row) const { return m_rows.value(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void contentBlocChanged();
    void lockedCategoriesChanged();
    void categoryIdChanged();
    void countChanged();

private:
    StorageRepository &storage() const;
    QList<ChannelPtr> computeRows() const;
    void refresh();
    void onStateChanged();
    void onRecordsChanged(ContentsType kind, const QStringList &ids);
    void applyDiff(const QList<ChannelPtr> &next);
    void resetTo(QList<ChannelPtr> rows);

    QPointer<ContentBloc> m_contentBloc;
    QPointer<LockedCategories> m_locked;
    StorageRepository *m_storage = nullptr;
    QString m_categoryId;
    QString m_searchText;
    QString m_sortType;
    QStringList m_watchedIds;
    QSet<QString> m_adultCategoryIds;
    QList<ChannelPtr> m_rows;
};
