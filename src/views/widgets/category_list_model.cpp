/*
 * Lists one kind's categories, leaving out the hidden ones, with how many items each holds.
 * m_counts runs parallel to m_rows, index by index. rebuild resets the rows only when it is forced
 * or when the visible list differs. Otherwise it falls back to recount, which compares fresh
 * counts with the cached ones and sends dataChanged only for the rows whose count moved.
 */
#include "widgets/category_list_model.h"

#include "repositories/util/adult_rules.h"

using namespace content_filter;

CategoryListModel::CategoryListModel(QObject *parent) : CatalogueListModel(parent) {}

void CategoryListModel::setKind(const QString &kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    // A name with no type gives no source categories, so the rows and counts end up empty.
    m_type = contentsTypeFromName(kind);
    rebuild(true);
    emit kindChanged();
}

QVariant CategoryListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CategoryModel &category = *m_rows[index.row()];
    switch (role) {
    case CategoryIdRole:
        return category.id;
    case Qt::DisplayRole:
    case TitleRole:
        return category.title;
    case CountRole:
        // value() gives 0 for a row beyond the counts list.
        return m_counts.value(index.row());
    case AdultRole:
        // Worked out from the title on each read, not cached.
        return adult_rules::isAdult(category.title);
    default:
        return {};
    }
}

QHash<int, QByteArray> CategoryListModel::roleNames() const
{
    return {{CategoryIdRole, "categoryId"}, {TitleRole, "title"}, {CountRole, "count"}, {AdultRole, "adult"}};
}

QList<CategoryPtr> CategoryListModel::sourceCategories() const
{
    return contentBloc() && m_type ? contentBloc()->state().categoriesOf(*m_type) : QList<CategoryPtr>();
}

namespace {

QList<int> countsOf(const QList<CategoryPtr> &rows, const ContentBloc *bloc, std::optional<ContentsType> type)
{
    QList<int> out;
    // Empty rows, no bloc or no type give an empty list, which matches the empty m_counts that
    // recount compares against.
    if (rows.isEmpty() || !bloc || !type)
        return out;
    const ContentState &state = bloc->state();
    CategoryCounts counts;
    if (*type == ContentsType::channel)
        counts = countChannels(state.channels);
    else
        counts = countContents(*type == ContentsType::movie ? state.movies : state.series);
    out.reserve(rows.size());
    for (const CategoryPtr &category : rows)
        out.append(counts.count(category->id));
    return out;
}

} // namespace

void CategoryListModel::rebuild(bool force)
{
    QList<CategoryPtr> rows = visibleCategories(sourceCategories(), lockedIds());
    // Same visible rows, so only the counts can have changed.
    if (!force && rows == m_rows) {
        recount();
        return;
    }
    // The counts are recomputed from the new m_rows inside the callback handed to resetRows.
    resetRows(m_rows, std::move(rows), [this] { m_counts = countsOf(m_rows, contentBloc(), m_type); });
}

void CategoryListModel::recount()
{
    const QList<int> counts = countsOf(m_rows, contentBloc(), m_type);
    if (counts.size() != m_counts.size()) { // the rows changed under us: cannot happen, but stay consistent
        rebuild(true);
        return;
    }
    // Tell each run of neighbouring rows whose count changed.
    for (qsizetype row = 0; row < counts.size();) {
        if (counts[row] == m_counts[row]) {
            ++row;
            continue;
        }
        qsizetype end = row;
        // Extends the run while the next row also changed. For example, old [3,5,5,2] and new
        // [3,6,7,2] give one signal for rows 1 to 2.
        while (end + 1 < counts.size() && counts[end + 1] != m_counts[end + 1])
            ++end;
        for (qsizetype i = row; i <= end; ++i)
            m_counts[i] = counts[i];
        emit dataChanged(index(int(row)), index(int(end)), {CountRole});
        row = end + 1;
    }
}

void CategoryListModel::onRecordsChanged(ContentsType kind, const QStringList & /*ids*/)
{
    // The ids are ignored: any change of this model's kind recounts every row, and changes of
    // other kinds are skipped.
    if (m_type && kind == *m_type)
        recount();
}
