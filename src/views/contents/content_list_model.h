#pragma once

#include "blocs/content/content_filter.h"
#include "widgets/catalogue_list_model.h"

#include <QtQml/qqml.h>

// The cover grid of the movie or series browser: the items of one category, narrowed by the content state's
// search text and sorted. The list is worked out again only when an input changes (category, search text,
// sort, hidden ids, a replaced list), from the list's kept sort orders. Another sort moves the rows (a
// layout change: the grid keeps its cards and fills them anew); a longer search text narrows the current
// rows; other inputs reset the rows. A like, a watch mark or a resume position tells the one row it
// changed; in "favorites", "recent" and "continue-watching" it inserts or removes that row.
class ContentListModel : public CatalogueListModel {
    Q_OBJECT
    QML_ELEMENT
    // "movie" or "series".
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(QString categoryId READ categoryId WRITE setCategoryId NOTIFY categoryIdChanged)
    // 0 Default, 1 Added, 2 A - Z, 3 Z - A, 4 Rating.
    Q_PROPERTY(int sortIndex READ sortIndex WRITE setSortIndex NOTIFY sortIndexChanged)

public:
    enum Role {
        ContentIdRole = Qt::UserRole + 1,
        TitleRole,
        IconRole,
        LikedRole,
        WatchedRole,
        ProgressRole,
        CategoryIdRole,
        AdultRole,
        CategoryAdultRole
    };
    Q_ENUM(Role)

    explicit ContentListModel(QObject *parent = nullptr);

    QString kind() const { return m_kind; }
    void setKind(const QString &kind);
    QString categoryId() const { return m_categoryId; }
    void setCategoryId(const QString &id);
    int sortIndex() const { return m_sortIndex; }
    void setSortIndex(int index);

    // The record behind a row, for the controllers (C++ only).
    ContentRef recordAt(int row) const { return m_rows.value(row); }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void kindChanged();
    void categoryIdChanged();
    void sortIndexChanged();

private:
    qsizetype recordCount() const override { return m_rows.size(); }
    QString recordId(qsizetype row) const override
    {
        return m_rows.catalogue()->text(m_rows.rowAt(row), ContentCatalogue::Id);
    }
    void onListsReplaced() override { refresh(); }
    void onStatePublished() override;
    void onRecordsChanged(ContentsType kind, const QStringList &ids) override;
    void onHiddenIdsChanged() override { refresh(); }

    ContentList computeRows();
    // Works the list out again and resets the rows.
    void refresh();
    // The rows in another order, same rows: moved in one layout change.
    void reorderRows(ContentList next);
    // Keeps the rows that `keep` accepts, in their order (a reset when any row goes).
    template <class Keep> void narrowRows(Keep keep);

    QString m_kind;
    std::optional<ContentsType> m_type;
    QString m_categoryId;
    int m_sortIndex = 0;
    QString m_searchText; // the content state's search text the rows were worked out with
    QSet<QString> m_adultCategoryIds;
    content_filter::SortedContents m_sorted;
    ContentList m_rows; // rows of the state's catalogue
};
