/*
 * Fills the configuration from the installation settings, then marks it ready.
 */
#include "shared/config/app_config.h"

QCoro::Task<> AppConfig::init()
{
    m_settings = InstallationSettings::load();
    m_ready = true;
    co_return;
}
