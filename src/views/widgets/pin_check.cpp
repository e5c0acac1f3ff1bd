#include "pin_check.h"

#include "repositories/util/util_repository.h"
#include "shared/config/service_registry.h"

PinCheck::PinCheck(QObject *parent)
    : QObject(parent), m_key(ServiceRegistry::instance().get<UtilRepository>().parentalLock().key())
{
}
