/*
 * Turns the content state's movie or series list into grid rows for one category, narrowed by the
 * state's search text and sorted by a chosen option. Property setters and the list or hidden-id
 * hooks call refresh, which caches the search text and the kind's adult category ids, then resets
 * the rows from computeRows. A sort change moves the same rows in one layout change. A published
 * state whose search text only grew narrows the current rows without rebuilding them. Record
 * changes re-announce the flag roles and, in categories for which dependsOnFlags holds, diff rows
 * in or out.
 */
#include "contents/content_list_model.h"

#include "repositories/util/adult_rules.h"

using namespace content_filter;

ContentListModel::ContentListModel(QObject *parent) : CatalogueListModel(parent) {}

void ContentListModel::setKind(const QString &kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    // Any name other than movie or series leaves m_type empty, so computeRows then yields no rows.
    m_type = contentsTypeFromName(kind);
    if (m_type != ContentsType::movie && m_type != ContentsType::series)
        m_type.reset();
    // The rows are rebuilt before kindChanged, so a handler reading the model sees rows for the
    // new kind.
    refresh();
    emit kindChanged();
}

void ContentListModel::setCategoryId(const QString &id)
{
    if (m_categoryId == id)
        return;
    m_categoryId = id;
    refresh();
    emit categoryIdChanged();
}

void ContentListModel::setSortIndex(int index)
{
    if (m_sortIndex == index)
        return;
    m_sortIndex = index;
    // Only the order changes: the same rows, moved.
    reorderRows(computeRows());
    emit sortIndexChanged();
}

QVariant ContentListModel::data(const QModelIndex &index, int role) const
{
    // Invalid or child indexes are rejected, so m_rows.at is reached only with a top-level row in
    // range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ContentRef item = m_rows.at(index.row());
    switch (role) {
    case ContentIdRole:
        return item.id();
    case Qt::DisplayRole:
    case TitleRole:
        return item.title();
    case IconRole:
        return item.icon();
    case LikedRole:
        return item.liked();
    case WatchedRole:
        return item.watched();
    case ProgressRole:
        return item.progress();
    case CategoryIdRole:
        return item.categoryId();
    case AdultRole:
        // The adult mark is judged from the title on every call rather than stored with the row.
        return adult_rules::isAdult(item.title());
    case CategoryAdultRole:
        // Reads the set that refresh filled from the kind's categories, so it is current only as
        // of the last refresh.
        return m_adultCategoryIds.contains(item.categoryId());
    default:
        return {};
    }
}

QHash<int, QByteArray> ContentListModel::roleNames() const
{
    return {{ContentIdRole, "contentId"},   {TitleRole, "title"},     {IconRole, "icon"},
            {LikedRole, "liked"},           {WatchedRole, "watched"}, {ProgressRole, "progress"},
            {CategoryIdRole, "categoryId"}, {AdultRole, "adult"},     {CategoryAdultRole, "categoryAdult"}};
}

ContentList ContentListModel::computeRows()
{
    // Without a bloc, a kind or a category there is nothing to show, and m_sorted is cleared along
    // with the rows.
    if (!contentBloc() || !m_type || m_categoryId.isEmpty()) {
        m_sorted.clear();
        return {};
    }
    const ContentState &state = contentBloc()->state();
    // m_sorted is kept across calls and hands back the kind's list in the chosen order;
    // filterContents then keeps that order.
    const ContentList &sorted =
        m_sorted.of(*m_type == ContentsType::movie ? state.movies : state.series, sortOrderAt(m_sortIndex));
    return filterContents(sorted, m_categoryId, state.searchTitle, lockedIds());
}

void ContentListModel::refresh()
{
    // Storing the text the rows are built with lets onStatePublished tell a new search from one
    // these rows already reflect.
    m_searchText = contentBloc() ? contentBloc()->state().searchTitle : QString();
    m_adultCategoryIds.clear();
    if (contentBloc() && m_type) {
        const ContentState &state = contentBloc()->state();
        m_adultCategoryIds = adultCategoryIds(state.categoriesOf(*m_type));
    }
    resetRows(m_rows, computeRows());
}

void ContentListModel::reorderRows(ContentList next)
{
    // A different count means the rows are not the same set, so a reset replaces the layout
    // change.
    if (next.size() != m_rows.size()) {
        resetRows(m_rows, std::move(next));
        return;
    }
    // The grid keeps its cards and fills them from their new rows, instead of building them all again.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes, such as a view's current card, must be moved to their records' new
    // positions before layoutChanged.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    if (!before.isEmpty()) {
        // Both lists are rows of one catalogue: a record is known by its row number.
        QHash<quint32, int> rowOf;
        rowOf.reserve(next.size());
        for (int row = 0; row < next.size(); ++row)
            rowOf.insert(next.rowAt(row), row);
        for (const QModelIndex &old : before)
            after.append(index(rowOf.value(m_rows.rowAt(old.row()), -1)));
    }
    // m_rows is replaced before the indexes are remapped and layoutChanged is sent, so views read
    // the new order.
    m_rows = std::move(next);
    if (!before.isEmpty())
        changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Only catalogue row numbers that pass keep are copied, in the current order; no row is added.
template <class Keep> void ContentListModel::narrowRows(Keep keep)
{
    QList<quint32> next;
    next.reserve(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (keep(*m_rows.catalogue(), m_rows.rowAt(i)))
            next.append(m_rows.rowAt(i));
    // next is a subset of the rows, so an equal size means every row stayed and nothing is
    // emitted.
    if (next.size() != m_rows.size())
        resetRows(m_rows, ContentList(m_rows.catalogue(), std::move(next)));
}

void ContentListModel::onStatePublished()
{
    if (!contentBloc())
        return;
    const QString &searchText = contentBloc()->state().searchTitle;
    if (searchText == m_searchText)
        return;
    const QString lower = searchText.toLower();
    // Narrower when the new lowered text contains the old one: "ma" to "mat" narrows, and so does
    // "" to "m", while deleting a character or replacing the text falls back to refresh.
    const bool narrower = lower.contains(m_searchText.toLower());
    m_searchText = searchText;
    if (!narrower) {
        refresh();
        return;
    }
    // A longer search text (a typed character) keeps a part of the current rows, in their order.
    narrowRows([&](const ContentCatalogue &catalogue, quint32 row) {
        // Each kept row's folded title from the catalogue must contain the lowered search text.
        return catalogue.foldedTitle(row).contains(lower);
    });
}

void ContentListModel::onRecordsChanged(ContentsType kind, const QStringList &ids)
{
    // Changes to the other kind's records are ignored.
    if (!m_type || kind != *m_type)
        return;
    // In flag-dependent categories a like, watch mark or resume position can add or remove rows,
    // so the freshly computed rows are diffed into the current ones.
    if (dependsOnFlags(m_categoryId))
        applyRowDiff(m_rows, computeRows());
    static const QList<int> flagRoles{LikedRole, WatchedRole, ProgressRole};
    if (m_rows.isEmpty())
        return;
    // An empty id list means any record may have changed, so the flag roles of every row are
    // re-announced.
    if (ids.isEmpty()) {
        emit dataChanged(index(0), index(count() - 1), flagRoles);
        return;
    }
    for (const QString &id : ids) {
        // Ids that are not shown give -1 and are skipped.
        const int row = indexOfId(id);
        if (row >= 0)
            emit dataChanged(index(row), index(row), flagRoles);
    }
}
