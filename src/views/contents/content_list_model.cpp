#include "contents/content_list_model.h"

#include "repositories/util/util_repository.h"

using namespace content_filter;

ContentListModel::ContentListModel(QObject *parent) : CatalogueListModel(parent) {}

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
    if (!contentBloc() || !m_type || m_categoryId.isEmpty())
        return {};
    const ContentState &state = contentBloc()->state();
    QList<ContentPtr> rows = filterContents(*m_type == ContentsType::movie ? state.movies : state.series,
                                            m_categoryId, state.searchTitle, lockedIds());
    sortContents(rows, sortOrderAt(m_sortIndex));
    return rows;
}

void ContentListModel::refresh()
{
    m_searchText = contentBloc() ? contentBloc()->state().searchTitle : QString();
    m_adultCategoryIds.clear();
    if (contentBloc() && m_type) {
        const ContentState &state = contentBloc()->state();
        m_adultCategoryIds =
            adultCategoryIds(state.categoriesOf(*m_type));
    }
    resetRows(m_rows, computeRows());
}

void ContentListModel::onStatePublished()
{
    if (contentBloc() && contentBloc()->state().searchTitle != m_searchText)
        refresh();
}

void ContentListModel::onRecordsChanged(ContentsType kind, const QStringList &ids)
{
    if (!m_type || kind != *m_type)
        return;
    if (dependsOnFlags(m_categoryId))
        applyRowDiff(m_rows, computeRows());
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
