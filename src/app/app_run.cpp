/*
 * Runs start-up to its end and keeps the services for the run.
 */
#include "app/app_run.h"

#include "shared/config/env_asset.h"

AppRun::~AppRun() = default;

StartupResult AppRun::start()
{
    return QCoro::waitFor(runStartup(m_services, StartupOptions{env_asset::kBundledPath}));
}
