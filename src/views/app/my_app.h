#pragma once

#include "blocs/localization/localization_bloc.h"
#include "blocs/theme/theme_bloc.h"

#include <QQmlApplicationEngine>

class ServiceRegistry;
class QQuickWindow;

// The root of the screen tree: owns the state holders for the whole run and hands them to the screens.
class MyApp {
public:
    explicit MyApp(ServiceRegistry &registry);

    // Loads the screens; null when the interface cannot be loaded.
    QQuickWindow *load();

private:
    ServiceRegistry &m_registry;
    LocalizationBloc m_localizationBloc;
    ThemeBloc m_themeBloc;
    QQmlApplicationEngine m_engine;
};
