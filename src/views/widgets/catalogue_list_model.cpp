/*
 * Swaps the model's two inputs. It moves all of this model's connections from the old object to
 * the new one, then calls the subclass hook once so the rows match the new input.
 */
#include "widgets/catalogue_list_model.h"

void CatalogueListModel::setContentBloc(ContentBloc *bloc)
{
    if (m_contentBloc == bloc)
        return;
    if (m_contentBloc)
        disconnect(m_contentBloc, nullptr, this, nullptr);
    m_contentBloc = bloc;
    if (bloc) {
        connect(bloc, &ContentBloc::listsReplaced, this, [this] { onListsReplaced(); });
        connect(bloc, &ContentBloc::stateChanged, this, [this] { onStatePublished(); });
        connect(bloc, &ContentBloc::recordsChanged, this,
                [this](ContentsType kind, const QStringList &ids) { onRecordsChanged(kind, ids); });
    }
    // Called even when the new bloc is null, so the subclass can empty its rows.
    onListsReplaced();
    emit contentBlocChanged();
}

void CatalogueListModel::setLockedCategories(LockedCategories *locked)
{
    if (m_locked == locked)
        return;
    if (m_locked)
        disconnect(m_locked, nullptr, this, nullptr);
    m_locked = locked;
    if (locked)
        connect(locked, &LockedCategories::changed, this, [this] { onHiddenIdsChanged(); });
    // Runs for a null owner too, and lockedIds() then gives an empty set.
    onHiddenIdsChanged();
    emit lockedCategoriesChanged();
}
