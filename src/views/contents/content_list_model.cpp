#include "contents/content_list_model.h"

#include "repositories/util/util_repository.h"

using namespace content_filter;

namespace {

// More changes than this in one notice (a cleared watch list) reset the rows instead.
constexpr qsizetype kMaxRowMoves = 64;

} // namespace

ContentListModel::ContentListModel(QObject *parent) : QAbstractListModel(parent) {}

void ContentListModel::setContentBloc(ContentBloc *bloc)
{
    if (m_contentBloc == bloc)
        return;
    if (m_contentBloc)
        disconnect(m_contentBloc, nullptr, this, nullptr);
    m_contentBloc = bloc;
    if (bloc) {
        connect(bloc, &ContentBloc::listsReplaced, this, &ContentListModel::refresh);
        connect(bloc, &ContentBloc::stateChanged, this, &ContentListModel::onStateChanged);
        connect(bloc, &ContentBloc::recordsChanged, this, &ContentListModel::onRecordsChanged);
    }
    refresh();
    emit contentBlocChanged();
}

void ContentListModel::setLockedCategories(LockedCategories *locked)
{
    if (m_locked == locked)
        return;
    if (m_locked)
        disconnect(m_locked, nullptr, this, nullptr);
    m_locked = locked;
    if (locked)
        connect(locked, &LockedCategories::changed, this, &ContentListModel::refresh);
    refresh();
    emit lockedCategoriesChanged();
}

void ContentListModel::setKind(const QString &kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    m_type = contentsTypeFromName(kind);
    if (m_type != ContentsType::movie && m_type != ContentsType::series)
        m_type.reset();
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
    refresh();
    emit sortIndexChanged();
}

QString ContentListModel::idAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row]->id : QString();
}

int ContentListModel::indexOfId(const QString &id) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows[i]->id == id)
            return int(i);
    return -1;
}

int ContentListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ContentListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ContentModel &item = *m_rows[index.row()];
    switch (role) {
    case ContentIdRole:
        return item.id;
    case Qt::DisplayRole:
    case TitleRole:
        return item.title;
    case IconRole:
        return item.icon;
    case LikedRole:
        return item.liked;
    case WatchedRole:
        return item.watched;
    case ProgressRole:
        return item.progress;
    case CategoryIdRole:
        return item.categoryId;
    case AdultRole:
        return UtilRepository::isAdult(item.title);
    case CategoryAdultRole:
        return m_adultCategoryIds.contains(item.categoryId);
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

QList<ContentPtr> ContentListModel::computeRows() const
{
    if (!m_contentBloc || !m_type || m_categoryId.isEmpty())
        return {};
    const ContentState &state = m_contentBloc->state();
    QList<ContentPtr> rows =
        filterContents(*m_type == ContentsType::movie ? state.movies : state.series, m_categoryId,
                       state.searchTitle, m_locked ? m_locked->ids() : QSet<QString>());
    sortContents(rows, sortOrderAt(m_sortIndex));
    return rows;
}

void ContentListModel::resetTo(QList<ContentPtr> rows)
{
    const int before = count();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (count() != before)
        emit countChanged();
}

void ContentListModel::refresh()
{
    m_searchText = m_contentBloc ? m_contentBloc->state().searchTitle : QString();
    m_adultCategoryIds.clear();
    if (m_contentBloc && m_type) {
        const ContentState &state = m_contentBloc->state();
        m_adultCategoryIds =
            adultCategoryIds(*m_type == ContentsType::movie ? state.movieCategories : state.seriesCategories);
    }
    resetTo(computeRows());
}

void ContentListModel::onStateChanged()
{
    if (m_contentBloc && m_contentBloc->state().searchTitle != m_searchText)
        refresh();
}

void ContentListModel::onRecordsChanged(ContentsType kind, const QStringList &ids)
{
    if (!m_type || kind != *m_type)
        return;
    if (dependsOnFlags(m_categoryId))
        applyDiff(computeRows());
    static const QList<int> flagRoles{LikedRole, WatchedRole, ProgressRole};
    if (m_rows.isEmpty())
        return;
    if (ids.isEmpty()) {
        emit dataChanged(index(0), index(count() - 1), flagRoles);
        return;
    }
    for (const QString &id : ids) {
        const int row = indexOfId(id);
        if (row >= 0)
            emit dataChanged(index(row), index(row), flagRoles);
    }
}

void ContentListModel::applyDiff(const QList<ContentPtr> &next)
{
    const QSet<ContentModel *> inNext = [&] {
        QSet<ContentModel *> set;
        set.reserve(next.size());
        for (const ContentPtr &item : next)
            set.insert(item.get());
        return set;
    }();
    QSet<ContentModel *> inOld;
    inOld.reserve(m_rows.size());
    qsizetype removed = 0;
    for (const ContentPtr &item : std::as_const(m_rows)) {
        inOld.insert(item.get());
        removed += !inNext.contains(item.get());
    }
    const qsizetype added = next.size() - (m_rows.size() - removed);
    if (removed + added > kMaxRowMoves) {
        resetTo(next);
        return;
    }
    const int before = count();
    // Invariant: m_rows == next[0, j) followed by the old rows not yet visited.
    qsizetype j = 0;
    while (j < next.size() || j < m_rows.size()) {
        if (j < next.size() && j < m_rows.size() && m_rows[j] == next[j]) {
            ++j;
        } else if (j < m_rows.size() && !inNext.contains(m_rows[j].get())) {
            beginRemoveRows({}, int(j), int(j));
            m_rows.removeAt(j);
            endRemoveRows();
        } else if (j < next.size() && !inOld.contains(next[j].get())) {
            beginInsertRows({}, int(j), int(j));
            m_rows.insert(j, next[j]);
            endInsertRows();
        } else { // the order differs: not a matter of single rows
            resetTo(next);
            return;
        }
    }
    if (count() != before)
        emit countChanged();
}
