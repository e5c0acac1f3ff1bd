#pragma once

#include "shared/config/installation_settings.h"

#include <QCoroTask>

// The configuration object of the registry. Its initialisation reads the installation settings.
class AppConfig {
public:
    QCoro::Task<> init();
    bool isReady() const { return m_ready; }
    const InstallationSettings &settings() const { return m_settings; }

private:
    InstallationSettings m_settings = InstallationSettings::defaults();
    bool m_ready = false;
};
