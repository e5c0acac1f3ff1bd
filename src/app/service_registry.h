#pragma once

#include "repositories/storage/key_value_stores.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

// Holds exactly one instance of each registered service, created on first request and kept for the run.
// A factory takes the registry so that a service receives the services it holds in its constructor.
class ServiceRegistry {
public:
    static ServiceRegistry &instance();

    ServiceRegistry() = default;
    ServiceRegistry(const ServiceRegistry &) = delete;
    ServiceRegistry &operator=(const ServiceRegistry &) = delete;
    // Services go before the stores they hold, whatever order the owner keeps its members in.
    ~ServiceRegistry() { reset(); }

    template <class T> using Factory = std::function<std::unique_ptr<T>(ServiceRegistry &)>;

    template <class T> void registerLazySingleton(Factory<T> factory)
    {
        m_entries[typeid(T)] = Entry{[factory = std::move(factory)](ServiceRegistry &r) -> std::shared_ptr<void> {
                                         return std::shared_ptr<T>(factory(r));
                                     },
                                     nullptr};
    }

    // Created at once; `init` is awaited by allReady().
    template <class T> void registerAsyncSingleton(Factory<T> factory, std::function<QCoro::Task<>(T &)> init)
    {
        registerLazySingleton<T>(std::move(factory));
        m_pendingInits.push_back([this, init = std::move(init)]() { return init(get<T>()); });
    }

    template <class T> T &get()
    {
        auto it = m_entries.find(typeid(T));
        Q_ASSERT_X(it != m_entries.end(), "ServiceRegistry::get", "type not registered");
        if (!it->second.instance) {
            it->second.instance = it->second.factory(*this);
            m_creationOrder.push_back(typeid(T));
        }
        return *static_cast<T *>(m_entries.find(typeid(T))->second.instance.get());
    }

    template <class T> bool isCreated() const
    {
        auto it = m_entries.find(typeid(T));
        return it != m_entries.end() && it->second.instance != nullptr;
    }

    QCoro::Task<> allReady();

    // The key-value stores that every store of the process is opened through.
    KeyValueStores &keyValueStores() { return m_keyValueStores; }

    // Forgets every service, the last created first (each may hold those its factory asked for), then the stores.
    void reset();

private:
    struct Entry {
        std::function<std::shared_ptr<void>(ServiceRegistry &)> factory;
        std::shared_ptr<void> instance;
    };
    std::unordered_map<std::type_index, Entry> m_entries;
    std::vector<std::function<QCoro::Task<>()>> m_pendingInits;
    std::vector<std::type_index> m_creationOrder;
    KeyValueStores m_keyValueStores;
};
