/*
 * The code is read from storage on every call, so a Key taken earlier keeps the old PIN after a
 * change.
 */
#include "repositories/util/parental_lock.h"

#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"

#include <algorithm>

QString ParentalLock::code() const
{
    const QString stored = m_storage.getCoreData(store_keys::lockCode);
    return stored.isEmpty() ? m_defaultCode : stored;
}

int ParentalLock::Key::pinFieldLength() const
{
    return std::max<int>(4, int(m_code.size()));
}
