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
    // A factory's own get() calls finish first, so a service comes after every service it was given.
    for (auto type = m_creationOrder.rbegin(); type != m_creationOrder.rend(); ++type)
        m_entries.at(*type).instance.reset();
    m_creationOrder.clear();
    m_entries.clear();
    m_pendingInits.clear();
    m_keyValueStores = KeyValueStores();
}
