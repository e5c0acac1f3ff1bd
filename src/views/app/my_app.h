#pragma once

#include "app/app_context.h"
#include "app/image_cache.h"
#include "app/app_blocs.h"
#include "repositories/guide/guide_keeper.h"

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
    void connectGuide();

    ServiceRegistry &m_registry;
    AppContext m_context;
    AppBlocs m_blocs;
    ImageCacheFactory m_imageCache;
    GuideKeeper m_guide;
    QStringList m_guidePlaylistIds; // the playlists last listed, to see which ones were deleted
    QQmlApplicationEngine m_engine;
};
