#include "splash_flow.h"

#include "app/playlist_session.h"
#include "blocs/theme/theme_bloc.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"
#include "repositories/util/device_identity.h"
#include "shared/config/service_registry.h"

void SplashFlow::start() { [[maybe_unused]] auto running = run(); }

QCoro::Task<> SplashFlow::run()
{
    ServiceRegistry &registry = ServiceRegistry::instance();
    QPointer<SplashFlow> self(this);
    if (!co_await registry.get<DeviceIdentity>().getDeviceId() || !self)
        co_return;
    if (m_themeBloc)
        m_themeBloc->selectTheme(registry.get<StorageRepository>().getCoreData(store_keys::theme));
    if (!m_session)
        co_return;
    const StartOutcome outcome = co_await m_session->start();
    if (self && outcome.homeSection)
        emit homeRequested(*outcome.homeSection);
}
