#include "app/app_run.h"

#include "shared/config/env_asset.h"

AppRun::~AppRun()
{
    // Services first, then the stores they hold; a plain member destruction would close the stores first.
    m_services.reset();
}

StartupResult AppRun::start()
{
    return QCoro::waitFor(runStartup(m_services, StartupOptions{env_asset::kBundledPath}));
}
