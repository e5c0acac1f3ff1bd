/*
 * Keeps the hidden category ids in step with the selected playlist's store: reload reads them,
 * lock writes them first, and both pass through apply, which drops empty ids and signals changed
 * only when the list differs.
 */
#include "blocs/parental/locked_categories.h"

#include "models/mark_codec.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"

LockedCategories::LockedCategories(StorageRepository &storage, QObject *parent)
    : QObject(parent), m_storage(storage)
{
}

void LockedCategories::reload()
{
    apply(mark_codec::splitList(m_storage.getStringData(store_keys::lockedChannels)));
}

void LockedCategories::lock(const QStringList &ids)
{
    m_storage.saveStringData(store_keys::lockedChannels, mark_codec::joinList(ids));
    apply(ids);
}

void LockedCategories::apply(QStringList ids)
{
    ids.removeAll(QString());
    // Order counts, so the same ids reordered still signal.
    if (ids == m_list)
        return;
    m_list = std::move(ids);
    m_ids = QSet<QString>(m_list.cbegin(), m_list.cend());
    emit changed();
}
