#include "app/playlist_session.h"

#include "app/session_waits.h"
#include "blocs/content/content_bloc.h"
#include "blocs/playlist/playlist_bloc.h"
#include "blocs/user/user_bloc.h"
#include "models/provider_account.h"
#include "repositories/content/content_repository.h"
#include "repositories/playlist/playlist_deletion.h"
#include "repositories/playlist/playlist_repository.h"
#include "repositories/playlist/provider_address.h"
#include "repositories/playlist/provider_client.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"
#include "shared/config/app_values.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

Q_DECLARE_LOGGING_CATEGORY(lcSelection)
// Where the start-up's time goes (with QT_MESSAGE_PATTERN's %{time process}); quiet unless asked for.
Q_LOGGING_CATEGORY(lcStartup, "mirelo.startup", QtInfoMsg)

namespace {

// The account a selection makes of a playlist address and its login: a provider account that cannot log
// in, or whose account has expired, is loaded from its address as an M3U file.
ProviderAccount accountOf(const QString &playlistUrl, const Result<ProviderLogin> &login)
{
    const ProviderAddress address = ProviderAddress::fromPlaylistUrl(playlistUrl);
    const ProviderLogin *answer = std::get_if<ProviderLogin>(&login);
    const bool active = answer && answer->isActiveAt(QDateTime::currentSecsSinceEpoch());
    ProviderAccount::Fields fields;
    fields.kind = active ? ProviderAccount::Kind::PlayerApi : ProviderAccount::Kind::M3u;
    fields.playlistUrl = playlistUrl;
    fields.server = address.server;
    fields.username = address.username;
    fields.password = address.password;
    fields.playerApiUrl = address.playerApiUrl();
    fields.streamFormat = streamFormatOf(playlistUrl);
    fields.clockOffset = answer ? answer->serverTimeOffset : 0;
    return ProviderAccount(std::move(fields));
}

} // namespace

PlaylistSession::PlaylistSession(PlaylistRepository &portal, ProviderClient &provider, StorageRepository &storage,
                                 ContentRepository &content, PlayListBloc &playlists, ContentBloc &contents,
                                 UserBloc &user, QObject *parent)
    : QObject(parent), m_portal(portal), m_provider(provider), m_storage(storage), m_content(content),
      m_playlists(playlists), m_contents(contents), m_user(user), m_storeNotices(storage.stores())
{
    connect(&m_storeNotices, &StoreNotices::toast, this, &PlaylistSession::toast);
    // A provider that fails a catalogue load is told as the portal's failures are: by a toast.
    m_content.setFailureListener([this](const QString &message) { reportProviderFailure(message); });
}

PlaylistSession::~PlaylistSession()
{
    // The service outlives the session; it must not reach it any more.
    m_content.setFailureListener({});
}

QCoro::Task<StartOutcome> PlaylistSession::start()
{
    QPointer<PlaylistSession> self(this);
    qCDebug(lcStartup) << "asking the portal";
    const DeviceData data = co_await m_portal.load();
    if (!self)
        co_return StartOutcome{};
    qCDebug(lcStartup) << "portal data in";
    if (const Failure *failure = std::get_if<Failure>(&data.playlists)) {
        // Nothing reached and nothing stored: only the message, and the splash screen stays.
        if (!failure->message.isEmpty())
            emit toast(failure->message);
        else
            emit dataLoaded(false);
        co_return StartOutcome{};
    }
    emit deviceIdentified(appValues().macAddress, appValues().deviceKey);
    const QList<PlayListModel> playlists = std::get<QList<PlayListModel>>(data.playlists);
    m_playlists.updatePlayList(playlists);
    co_await session_waits::pause(session_waits::listShown);
    if (!self)
        co_return StartOutcome{};
    if (playlists.isEmpty()) {
        // The home page opens its Playlists section, with only the add tile.
        emit dataLoaded(true);
        co_return StartOutcome{QStringLiteral("playlist")};
    }
    const Choice choice = co_await choose(playlists, QString(), true);
    if (!self)
        co_return StartOutcome{};
    if (choice == Choice::Stopped) {
        emit dataLoaded(false);
        co_return StartOutcome{};
    }
    qCDebug(lcStartup) << "catalogue load started";
    co_await session_waits::pause(session_waits::catalogueHeadStart);
    if (!self)
        co_return StartOutcome{};
    qCDebug(lcStartup) << "home";
    emit dataLoaded(true);
    co_return StartOutcome{QString()};
}

QCoro::Task<bool> PlaylistSession::select(QString id)
{
    const Choice choice = co_await chooseAndShow(id);
    co_return choice == Choice::Selected;
}

QCoro::Task<bool> PlaylistSession::switchTo(QString id)
{
    QPointer<PlaylistSession> self(this);
    const Choice choice = co_await chooseAndShow(id);
    if (!self)
        co_return false;
    if (choice != Choice::Selected)
        co_return choice == Choice::Superseded;
    // This selection's load, or a later selection's, ends the wait: a later one overtakes this load.
    const quint64 selection = m_selections;
    while (m_lastCatalogueEnded < selection) {
        co_await qCoro(this, &PlaylistSession::catalogueLoadEnded);
        if (!self)
            co_return false;
    }
    co_return true;
}

QCoro::Task<PlaylistSession::Choice> PlaylistSession::chooseAndShow(QString id)
{
    QPointer<PlaylistSession> self(this);
    const Choice choice = co_await choose(heldPlaylists(), id, false);
    if (!self)
        co_return Choice::Superseded;
    if (choice == Choice::Superseded)
        co_return choice; // the later selection shows its own choice
    // The state shows the choice even when the selection stopped (a store that cannot be opened). The
    // event is a named local: g++ 12 destroys a braced temporary inside a co_await expression twice.
    SelectPlayList shown{id};
    co_await m_playlists.add(std::move(shown));
    co_return choice;
}

QCoro::Task<> PlaylistSession::loadCatalogue(ProviderAccount account, quint64 selection)
{
    QPointer<PlaylistSession> self(this);
    co_await m_contents.loadContents(std::move(account));
    if (!self)
        co_return;
    qCDebug(lcStartup) << "catalogue load ended";
    m_lastCatalogueEnded = std::max(m_lastCatalogueEnded, selection);
    emit catalogueLoadEnded();
}

QCoro::Task<PlaylistSession::Choice> PlaylistSession::choose(QList<PlayListModel> playlists, QString id,
                                                             bool fromSplash)
{
    const quint64 selection = ++m_selections;
    if (playlists.isEmpty()) {
        qCWarning(lcSelection) << "there is no playlist to select";
        co_return Choice::Stopped;
    }
    QString wanted = id;
    if (wanted.isEmpty())
        wanted = m_storage.getCoreData(store_keys::recentPlaylistId);
    if (wanted.isEmpty())
        wanted = playlists.first().id;
    const auto found = std::find_if(playlists.cbegin(), playlists.cend(),
                                    [&wanted](const PlayListModel &p) { return p.id == wanted; });
    const PlayListModel chosen = found == playlists.cend() ? playlists.first() : *found;

    m_storage.saveCoreData(store_keys::recentPlaylistId, chosen.id);
    QPointer<PlaylistSession> self(this);
    // Stores open one at a time: the latest selection's open then ends last, so the store in use is the
    // latest selection's even when an earlier open is slower than a later one.
    while (m_storeOpening) {
        co_await qCoro(this, &PlaylistSession::storeOpenEnded);
        if (!self)
            co_return Choice::Superseded;
    }
    if (selection != m_selections)
        co_return Choice::Superseded; // a newer selection started meanwhile and owns what follows
    m_storeOpening = true;
    const bool opened = co_await m_storage.initDataStroage(chosen.id);
    if (!self)
        co_return Choice::Superseded;
    qCDebug(lcStartup) << "playlist store open";
    m_storeOpening = false;
    emit storeOpenEnded();
    if (selection != m_selections)
        co_return Choice::Superseded;
    if (!opened) {
        // Going on would keep the previous playlist's store in use for this one's favourites and history.
        qCWarning(lcSelection) << "the store of the chosen playlist cannot be opened; the selection stops";
        co_return Choice::Stopped;
    }
    if (fromSplash)
        [[maybe_unused]] auto shown = m_playlists.add(SelectPlayList{chosen.id});

    // Worked out before the co_await: g++ 12 mishandles some temporaries inside a co_await expression.
    const QString loginUrl = ProviderAddress::fromPlaylistUrl(chosen.url).playerApiUrl();
    const Result<ProviderLogin> login = co_await m_provider.login(loginUrl);
    if (!self)
        co_return Choice::Superseded;
    qCDebug(lcStartup) << "provider login answered";
    if (selection != m_selections) {
        // A newer selection has made its account and started its catalogue; this one's would land on top.
        qCInfo(lcSelection) << "a newer selection replaced this one before its catalogue load";
        co_return Choice::Superseded;
    }
    if (const ProviderLogin *answer = std::get_if<ProviderLogin>(&login))
        m_user.updateExpired(answer->expDate);
    // The load runs on by itself once started; a switch waits for its end through catalogueLoadEnded.
    [[maybe_unused]] auto loading = loadCatalogue(accountOf(chosen.url, login), selection);
    co_return Choice::Selected;
}

QCoro::Task<bool> PlaylistSession::addPlaylist(QString name, QString username, QString password, QString url,
                                               QString type)
{
    QJsonArray held;
    for (const PlayListModel &playlist : heldPlaylists())
        held.append(playlist.toJson());
    QPointer<PlaylistSession> self(this);
    const Result<QList<PlayListModel>> answer =
        co_await m_portal.addPlaylist(held, name, username, password, url, type);
    if (!self)
        co_return false;
    const QList<PlayListModel> *list = std::get_if<QList<PlayListModel>>(&answer);
    if (!list)
        co_return false;
    m_playlists.updatePlayList(*list);
    co_return true;
}

QCoro::Task<bool> PlaylistSession::deletePlaylist(QString id)
{
    QPointer<PlaylistSession> self(this);
    if (!co_await m_portal.deletePlaylist(id) || !self)
        co_return false;
    QList<PlayListModel> list = heldPlaylists();
    QStringList ids;
    for (const PlayListModel &playlist : list)
        ids.append(playlist.id);
    const PlaylistDeletion plan = PlaylistDeletion::plan(ids, m_playlists.selectedPlaylistId(), id);
    if (!plan.found)
        co_return false;
    switch (plan.selection) {
    case PlaylistDeletion::Selection::ClearContents: {
        [[maybe_unused]] auto clearing = m_contents.clear();
        break;
    }
    case PlaylistDeletion::Selection::SelectNeighbour: {
        // Started, not awaited: the list below changes at once, as the screen expects.
        [[maybe_unused]] auto selecting = select(plan.neighbourId);
        break;
    }
    case PlaylistDeletion::Selection::Keep:
        break;
    }
    list.removeIf([&id](const PlayListModel &playlist) { return playlist.id == id; });
    // The deletion ends once the state shows the shorter list, so that whoever waits sees it.
    UpdatePlayList shorter{list};
    co_await m_playlists.add(std::move(shorter));
    co_return true;
}

QList<PlayListModel> PlaylistSession::heldPlaylists() const
{
    return m_playlists.state().playlists.value_or(QList<PlayListModel>());
}

void PlaylistSession::reportRecoveredStores()
{
    m_storeNotices.start();
}

void PlaylistSession::reportProviderFailure(const QString &message)
{
    if (m_providerFailureTold == m_selections)
        return;
    m_providerFailureTold = m_selections;
    emit toast(message);
}
