/*
 * Wires the state holders to the screens and the programme guide, then loads the QML interface.
 * The constructor connects the guide keeper to the guide rows, content, playlists and storage. It
 * also refreshes on-screen words whenever the language or the playlist data changes. load installs
 * picture access and copies the stored device identity into the app values. It then hands the
 * state holders to Main.qml as initial properties and returns its window.
 */
#include "app/my_app.h"

#include "app/picture_access.h"
#include "app/service_registry.h"
#include "guide/guide_playlist_of_app.h"
#include "guide/guide_rows.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"
#include "repositories/util/word_table.h"
#include "shared/config/app_values.h"
#include "widgets/ui_util.h"

#include <QFileInfo>
#include <QQuickWindow>
#include <QStandardPaths>

MyApp::MyApp(ServiceRegistry &registry)
    : m_registry(registry), m_context(registry), m_blocs(registry),
      m_guide(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
{
    m_context.attachTo(m_engine);
    connectGuide();
    // Texts on screen follow the word table whenever it is replaced.
    QObject::connect(&m_blocs.localizationBloc(), &LocalizationBloc::stateChanged, &UiUtil::instance(),
                     &UiUtil::refreshWords);
    QObject::connect(&m_blocs.playlistSession(), &PlaylistSession::dataLoaded, &UiUtil::instance(),
                     &UiUtil::refreshWords);
}

void MyApp::connectGuide()
{
    // The guide rows read now-and-next entries from the keeper.
    GuideRows::instance()->setSource(m_guide.nowNext());
    QObject::connect(&m_guide, &GuideKeeper::guideChanged, GuideRows::instance(), [this] {
        // Set anew after each import, so that the guide screen reads the replaced guide.
        GuideRows::instance()->setDatabasePath({});
        if (QFileInfo::exists(m_guide.databasePath()))
            GuideRows::instance()->setDatabasePath(m_guide.databasePath());
    });
    ContentBloc &content = m_blocs.contentBloc();
    PlayListBloc &playlists = m_blocs.playListBloc();
    StorageRepository &storage = m_registry.get<StorageRepository>();
    QObject::connect(&content, &ContentBloc::listsReplaced, &m_guide, [this, &content, &playlists, &storage] {
        // Only fully loaded content yields a guide playlist; any other status leaves the current
        // selection alone.
        if (content.state().status != ContentProcessStatus::LOADED)
            return;
        GuidePlaylist playlist = guidePlaylistOfApp(playlists.selectedPlaylistId(), content.state());
        // The stored shift is parsed by GuideRows and applied to both the rows and the selected
        // guide playlist.
        playlist.shiftHours = GuideRows::shiftOf(storage.getStringData(store_keys::guideShift));
        GuideRows::instance()->setShiftHours(playlist.shiftHours);
        m_guide.select(std::move(playlist));
    });
    // Set on the guide screen: kept in the playlist's store, and its guide read again with it.
    QObject::connect(GuideRows::instance(), &GuideRows::shiftChangeRequested, &m_guide, [this, &storage](double hours) {
        storage.saveStringData(store_keys::guideShift, QString::number(hours));
        m_guide.setShift(hours);
    });
    QObject::connect(&content, &ContentBloc::cacheCleared, &m_guide, &GuideKeeper::clearAll);
    // A playlist that leaves the list takes its guide along.
    QObject::connect(&playlists, &PlayListBloc::stateChanged, &m_guide, [this](const PlayListState &state) {
        // A state with no playlist list leaves the remembered ids untouched.
        if (!state.playlists)
            return;
        QStringList ids;
        for (const PlayListModel &playlist : *state.playlists)
            ids.append(playlist.id);
        // Ids listed last time but absent now lose their guide: with [a, b] before and [b] now,
        // only a is removed.
        for (const QString &id : std::as_const(m_guidePlaylistIds)) {
            if (!ids.contains(id))
                m_guide.removePlaylist(id);
        }
        // Remembering the new list makes each removal happen only once.
        m_guidePlaylistIds = ids;
    });
    PlaylistSession &session = m_blocs.playlistSession();
    // The lambda below holds references to session and words, so both must outlive the guide
    // keeper's connection.
    const WordTable &words = m_registry.get<WordTable>();
    QObject::connect(&m_guide, &GuideKeeper::refreshFailed, &session, [&session, &words] {
        // The toast falls back to the English text when the word table lacks the key.
        emit session.toast(words.getText(QStringLiteral("guide_refresh_failed"),
                                         QStringLiteral("The programme guide could not be refreshed")));
    });
}

QQuickWindow *MyApp::load()
{
    m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Installed before load, which creates the screens.
    installPictureAccess(m_engine, m_imageCache);
    // The splash screen shows the identity stored by the last start.
    const StorageRepository &storage = m_registry.get<StorageRepository>();
    // Read from the core store before the initial properties copy them in.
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
    // Initial properties are set beforehand because load creates the root object with them.
    m_engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Mirelo/app/Main.qml")));
    const auto roots = m_engine.rootObjects();
    // A failed load leaves no root objects and gives null; a root that is not a window also gives
    // null.
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
}
