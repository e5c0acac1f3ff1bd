#include "app/my_app.h"

#include "app/picture_access.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"
#include "shared/config/app_values.h"
#include "shared/config/service_registry.h"
#include "widgets/ui_util.h"

#include <QQuickWindow>

MyApp::MyApp(ServiceRegistry &registry) : m_registry(registry), m_blocs(registry)
{
    // Texts on screen follow the word table whenever it is replaced.
    QObject::connect(&m_blocs.localizationBloc(), &LocalizationBloc::stateChanged, &UiUtil::instance(),
                     &UiUtil::refreshWords);
    QObject::connect(&m_blocs.playlistSession(), &PlaylistSession::dataLoaded, &UiUtil::instance(),
                     &UiUtil::refreshWords);
}

QQuickWindow *MyApp::load()
{
    m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    installPictureAccess(m_engine, m_imageCache);
    // The splash screen shows the identity stored by the last start.
    const StorageRepository &storage = m_registry.get<StorageRepository>();
    appValues().macAddress = storage.getCoreData(store_keys::macAddress);
    appValues().deviceKey = storage.getCoreData(store_keys::deviceKey);
    m_engine.setInitialProperties({
        {QStringLiteral("localizationBloc"), QVariant::fromValue(&m_blocs.localizationBloc())},
        {QStringLiteral("themeBloc"), QVariant::fromValue(&m_blocs.themeBloc())},
        {QStringLiteral("playListBloc"), QVariant::fromValue(&m_blocs.playListBloc())},
        {QStringLiteral("episodsBloc"), QVariant::fromValue(&m_blocs.episodsBloc())},
        {QStringLiteral("userBloc"), QVariant::fromValue(&m_blocs.userBloc())},
        {QStringLiteral("contentBloc"), QVariant::fromValue(&m_blocs.contentBloc())},
        {QStringLiteral("lockedCategories"), QVariant::fromValue(&m_blocs.lockedCategories())},
        {QStringLiteral("playlistSession"), QVariant::fromValue(&m_blocs.playlistSession())},
        {QStringLiteral("macAddress"), appValues().macAddress},
        {QStringLiteral("deviceKey"), appValues().deviceKey},
    });
    m_engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Mirelo/app/Main.qml")));
    const auto roots = m_engine.rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
}
