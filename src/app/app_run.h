#pragma once

#include "app/service_registry.h"
#include "app/startup.h"

// The services of one run of the program: start-up up to the window, and their closing. The screens are
// built over services() once start() succeeded.
class AppRun {
public:
    AppRun() = default;
    AppRun(const AppRun &) = delete;
    AppRun &operator=(const AppRun &) = delete;
    // The services and their stores close here, so that whoever owns the run decides when: while the
    // application object still exists and before the single-instance lock goes.
    ~AppRun();

    // Runs start-up with the bundled configuration and returns when it ended.
    StartupResult start();
    ServiceRegistry &services() { return m_services; }

private:
    ServiceRegistry m_services;
};
