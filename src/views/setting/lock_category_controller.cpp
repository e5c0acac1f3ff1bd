/*
 * Builds a list model for the hidden-category chooser from two owner objects and a kind name.
 * Every setter that really changes an input rebuilds the whole model. The rebuild resets the rows
 * and reloads the ticked ids from the stored list, so ticks that were never locked are lost.
 * toggle edits only the local ticked list and tells every row that shares the id; lock is the only
 * path that writes the ticks back.
 */
#include "lock_category_controller.h"

#include "blocs/content/content_filter.h"

LockCategoryController::LockCategoryController(QObject *parent) : QAbstractListModel(parent) {}

void LockCategoryController::setContentBloc(ContentBloc *bloc)
{
    if (m_contentBloc == bloc)
        return;
    m_contentBloc = bloc;
    // The rebuild runs even while other inputs are still unset: a missing bloc gives no rows, and
    // a missing owner gives no ticks.
    rebuild();
    emit inputsChanged();
}

void LockCategoryController::setLockedCategories(LockedCategories *locked)
{
    if (m_locked == locked)
        return;
    m_locked = locked;
    rebuild();
    emit inputsChanged();
}

void LockCategoryController::setKind(const QString &kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    rebuild();
    emit inputsChanged();
}

QList<CategoryPtr> LockCategoryController::choosable(const ContentState &state, const QString &kind)
{
    // A kind name with no matching type gives an empty list.
    const std::optional<ContentsType> type = contentsTypeFromName(kind);
    QList<CategoryPtr> out;
    if (!type)
        return out;
    for (const CategoryPtr &category : state.categoriesOf(*type))
        if (category && !content_filter::isPseudoCategory(category->id))
            out.append(category);
    return out;
}

// Built once the chooser has its inputs; it shows a snapshot, like the dialog it lives in.
void LockCategoryController::rebuild()
{
    beginResetModel();
    m_categories = m_contentBloc ? choosable(m_contentBloc->state(), m_kind) : QList<CategoryPtr>{};
    // Takes the stored list as it is now, which drops any toggles that were not locked yet.
    m_ticked = m_locked ? m_locked->list() : QStringList{};
    endResetModel();
    emit tickedIdsChanged();
}

int LockCategoryController::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_categories.size());
}

QVariant LockCategoryController::data(const QModelIndex &index, int role) const
{
    // Rejects rows outside rowCount and any index that has a parent.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CategoryModel &category = *m_categories.at(index.row());
    switch (role) {
    case CategoryIdRole:
        return category.id;
    case TitleRole:
    case Qt::DisplayRole:
        return category.title;
    case TickedRole:
        // A linear search through the ticked ids, done on each read of this role.
        return m_ticked.contains(category.id);
    default:
        return {};
    }
}

QHash<int, QByteArray> LockCategoryController::roleNames() const
{
    return {{CategoryIdRole, "categoryId"}, {TitleRole, "title"}, {TickedRole, "ticked"}};
}

void LockCategoryController::toggle(int row)
{
    if (row < 0 || row >= m_categories.size())
        return;
    const QString &id = m_categories.at(row)->id;
    if (!m_ticked.removeOne(id))
        m_ticked.append(id);
    // One id may name categories of several rows (and kinds): every row with it changes.
    for (int i = 0; i < m_categories.size(); ++i)
        if (m_categories.at(i)->id == id)
            emit dataChanged(index(i), index(i), {TickedRole});
    emit tickedIdsChanged();
}

void LockCategoryController::lock()
{
    // With no owner nothing is stored, and the local ticks stay as they are.
    if (m_locked)
        m_locked->lock(m_ticked);
}
