#include "app/service_registry.h"

ServiceRegistry &ServiceRegistry::instance()
{
    static ServiceRegistry registry;
    return registry;
}

QCoro::Task<> ServiceRegistry::allReady()
{
    auto inits = std::move(m_pendingInits);
    m_pendingInits.clear();
    for (auto &init : inits)
        co_await init();
}

void ServiceRegistry::reset()
{
    m_entries.clear();
    m_pendingInits.clear();
    m_keyValueStores = KeyValueStores();
}
