#include "repositories/playlist/playlist_repository.h"

#include "repositories/data_encode/data_encode_repository.h"
#include "repositories/data_encode/json_text.h"
#include "repositories/playlist/playlist_deletion.h"
#include "repositories/playlist/portal_payloads.h"
#include "repositories/playlist/provider_address.h"
#include "repositories/playlist/provider_login.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"
#include "repositories/util/language_step.h"
#include "shared/config/app_values.h"

#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <algorithm>

using namespace std::chrono_literals;

Q_DECLARE_LOGGING_CATEGORY(lcPortal)
Q_LOGGING_CATEGORY(lcSelection, "mirelo.playlist")

namespace {

const QString kData = QStringLiteral("data");

std::optional<QJsonArray> storedList(const StorageRepository &storage, const QString &key)
{
    const QString text = storage.getCoreData(key);
    if (text.isEmpty())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isArray()) {
        qCWarning(lcPortal).noquote() << "the stored" << key << "is not a JSON list; it is left out";
        return std::nullopt;
    }
    return document.array();
}

// An object with none of the members of a start-up answer (a portal's error page in an envelope, say) is
// no answer to this request: taken, it would blank the stored device key, MAC address and PIN and leave
// the device without playlists.
bool isStartUpAnswer(const QJsonObject &answer)
{
    for (const char *member : {"device_key", "mac_address", "parent_pin", "languages", "urls"}) {
        if (answer.contains(QLatin1String(member)))
            return true;
    }
    return false;
}

} // namespace

PlaylistRepository::PlaylistRepository(StorageRepository &storage,
                                       DataEncodeRepository &dataEncode, const InstallationSettings &settings)
    : m_storage(storage), m_dataEncode(dataEncode), m_settings(settings)
{
}

QStringList PlaylistRepository::apiAttempts() const
{
    const QStringList &bases = m_settings.portalApiBases;
    QStringList attempts;
    for (int index : {0, 1, 2, 1}) {
        if (index < bases.size())
            attempts.append(bases.at(index));
    }
    return attempts;
}

QCoro::Task<bool> PlaylistRepository::load()
{
    AppValues &values = appValues();
    const QString scrambled =
        m_dataEncode.customEncode(QString::fromUtf8(portal_payloads::playlistInfo(values.deviceId)));
    std::optional<QJsonObject> answer;
    for (const QString &base : apiAttempts()) {
        const PortalReply reply = co_await postPortalEnvelope(m_http, base + QStringLiteral("/playlist_info"),
                                                              scrambled, m_timeouts);
        if (!reply.isJsonObject)
            continue;
        values.apiUrl = base;
        m_storage.saveCoreData(store_keys::apiUrl, base);
        const auto decoded = m_dataEncode.customDecode(reply.body.value(kData).toString());
        if (decoded && decoded->isObject() && isStartUpAnswer(decoded->toObject())) {
            answer = decoded->toObject();
            break;
        }
        qCInfo(lcPortal).noquote() << "the answer of" << base << "cannot be read";
    }
    if (!answer || !storeAnswer(*answer)) {
        loadLocalContents();
        co_return false;
    }
    // Started, not awaited: the splash screen goes on while the data is handed over.
    [[maybe_unused]] auto started = loadData(false, *answer);
    co_return true;
}

bool PlaylistRepository::storeAnswer(const QJsonObject &answer)
{
    AppValues &values = appValues();
    values.deviceKey = json_text::toText(answer.value(QLatin1String("device_key")));
    m_storage.saveCoreData(store_keys::deviceKey, values.deviceKey);
    values.macAddress = json_text::toText(answer.value(QLatin1String("mac_address")));
    m_storage.saveCoreData(store_keys::macAddress, values.macAddress);
    m_storage.saveCoreData(store_keys::lockCode,
                           json_text::toText(answer.value(QLatin1String("parent_pin"))));
    return true;
}

void PlaylistRepository::loadLocalContents()
{
    if (m_storage.getCoreData(store_keys::playlists).isEmpty()) {
        emit toast(QStringLiteral("Failed to connect server"));
        return;
    }
    AppValues &values = appValues();
    values.deviceKey = m_storage.getCoreData(store_keys::deviceKey);
    values.macAddress = m_storage.getCoreData(store_keys::macAddress);
    [[maybe_unused]] auto started = loadData(true, QJsonObject());
}

QCoro::Task<bool> PlaylistRepository::loadData(bool isFromLocal, QJsonObject data)
{
    QJsonObject source = data;
    if (isFromLocal) {
        source = QJsonObject();
        if (const auto languages = storedList(m_storage, store_keys::languages))
            source.insert(QStringLiteral("languages"), *languages);
        if (const auto urls = storedList(m_storage, store_keys::playlists))
            source.insert(QStringLiteral("urls"), *urls);
    }

    bool ok = true;
    if (source.contains(QLatin1String("languages"))) {
        const QJsonValue languages = source.value(QLatin1String("languages"));
        ok = languages.isArray() && language_step::apply(m_storage, languages.toArray());
    }
    if (ok && source.contains(QLatin1String("urls"))) {
        ok = co_await loadPlaylists(source.value(QLatin1String("urls")));
    } else if (ok && m_link.loadPlaylists) {
        // No list at all is a device without playlists, not a reason to keep the splash screen.
        QPointer<PlaylistRepository> self(this);
        ok = co_await m_link.loadPlaylists(QJsonArray());
        if (!self)
            co_return false;
    }
    emit dataLoaded(ok);
    co_return ok;
}

QCoro::Task<bool> PlaylistRepository::loadPlaylists(const QJsonValue &urls)
{
    if (!urls.isArray()) {
        qCWarning(lcPortal) << "the portal's playlists are not a list";
        co_return false;
    }
    QJsonArray usable;
    for (const QJsonValue &entry : urls.toArray()) {
        const QJsonValue url = entry.toObject().value(QLatin1String("url"));
        if (!url.isString()) {
            qCWarning(lcPortal) << "a portal playlist without an address stops the start-up";
            co_return false;
        }
        if (url.toString().contains(QLatin1String("http")))
            usable.append(entry);
    }
    // The whole list, unusable entries included, is the offline copy.
    m_storage.saveCoreData(store_keys::playlists,
                           QString::fromUtf8(QJsonDocument(urls.toArray()).toJson(QJsonDocument::Compact)));

    // The playlist step: records, the playlist state and the selection of the playlist used last.
    if (!m_link.loadPlaylists)
        co_return true;
    co_return co_await m_link.loadPlaylists(usable);
}

QCoro::Task<bool> PlaylistRepository::applyPlaylists(QJsonArray usable)
{
    QList<PlayListModel> records;
    for (const QJsonValue &entry : usable) {
        QString error;
        const auto record = PlayListModel::fromJson(entry.toObject(), &error);
        if (!record) {
            qCWarning(lcSelection).noquote() << "a portal playlist cannot be read:" << error;
            co_return false;
        }
        records.append(*record);
    }
    if (m_link.updatePlayList)
        m_link.updatePlayList(records);
    // The state publishes the list 50 ms after the update; select() reads it from there.
    QPointer<PlaylistRepository> self(this);
    co_await QCoro::sleepFor(100ms);
    if (!self)
        co_return false;
    if (records.isEmpty()) {
        emit homeScreenRequested(true);
        co_return true;
    }
    co_return co_await select(QString(), true);
}

QCoro::Task<bool> PlaylistRepository::select(QString id, bool fromSplash)
{
    const quint64 selection = ++m_selections;
    const QList<PlayListModel> playlists = m_link.playlists ? m_link.playlists() : QList<PlayListModel>();
    if (playlists.isEmpty()) {
        qCWarning(lcSelection) << "there is no playlist to select";
        co_return false;
    }
    QString wanted = id;
    if (wanted.isEmpty())
        wanted = m_storage.getCoreData(store_keys::recentPlaylistId);
    if (wanted.isEmpty())
        wanted = playlists.first().id;
    const auto found = std::find_if(playlists.cbegin(), playlists.cend(),
                                    [&wanted](const PlayListModel &p) { return p.id == wanted; });
    const PlayListModel chosen = found == playlists.cend() ? playlists.first() : *found;

    setStreamFormat(chosen.url);
    m_storage.saveCoreData(store_keys::recentPlaylistId, chosen.id);
    QPointer<PlaylistRepository> self(this);
    const bool opened = co_await m_storage.initDataStroage(chosen.id);
    if (!self)
        co_return false;
    if (!opened) {
        // Going on would keep the previous playlist's store in use for this one's favourites and history.
        qCWarning(lcSelection) << "the store of the chosen playlist cannot be opened; the selection stops";
        co_return false;
    }
    if (selection != m_selections)
        co_return false; // a newer selection started meanwhile and owns what follows
    if (fromSplash && m_link.showSelection)
        m_link.showSelection(chosen.id);

    const bool xtreme = co_await checkIsXtreme(chosen.url);
    if (!self)
        co_return false;
    if (selection != m_selections) {
        // A newer selection has set its provider values and started its catalogue; this one's would land
        // on top of them.
        qCInfo(lcSelection) << "a newer selection replaced this one before its catalogue load";
        co_return false;
    }
    appValues().isM3u = !xtreme;
    if (m_link.loadContents)
        m_link.loadContents(xtreme ? QString() : chosen.url);

    if (fromSplash) {
        co_await QCoro::sleepFor(5s);
        if (!self)
            co_return false;
        emit homeScreenRequested(false);
    }
    co_return true;
}

void PlaylistRepository::reportRecoveredStores()
{
    if (m_reportingRecoveries)
        return;
    m_reportingRecoveries = true;
    const QString message = QStringLiteral("Damaged saved data was repaired; some settings or lists may be lost");
    if (!m_storage.stores().recovered().isEmpty())
        emit toast(message);
    QPointer<PlaylistRepository> self(this);
    m_storage.stores().onRecovered([self, message](const KeyValueStores::Recovered &) {
        if (self)
            emit self->toast(message);
    });
    // Told once a run: a full data folder fails every later write as well.
    const QString unsaved =
        QStringLiteral("Changes cannot be saved: the data folder is full or not writable");
    if (m_storage.stores().writeFailed())
        emit toast(unsaved);
    m_storage.stores().onWriteFailed([self, unsaved] {
        if (self)
            emit self->toast(unsaved);
    });
}

void PlaylistRepository::reportProviderFailure(const QString &message)
{
    if (m_providerFailureTold == m_selections)
        return;
    m_providerFailureTold = m_selections;
    emit toast(message);
}

void PlaylistRepository::setStreamFormat(const QString &url)
{
    appValues().streamFormat = streamFormatOf(url);
}

QCoro::Task<bool> PlaylistRepository::checkIsXtreme(QString url)
{
    const ProviderAddress address = ProviderAddress::fromPlaylistUrl(url);
    AppValues &values = appValues();
    values.serverUrl = address.server;
    values.xtreamUsername = address.username;
    values.xtreamPassword = address.password;
    values.playerApiUrl = address.playerApiUrl();
    co_return co_await login();
}

QCoro::Task<bool> PlaylistRepository::login()
{
    const QString address = appValues().playerApiUrl;
    QNetworkRequest request{QUrl(address)};
    request.setTransferTimeout(int(m_loginIdleTimeout.count()));
    QPointer<PlaylistRepository> self(this);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        m_http.get(request), [](QNetworkReply *r) { r->deleteLater(); });
    QNetworkReply *raw = reply.get();
    QTimer::singleShot(m_loginDeadline, raw, [raw]() { raw->abort(); });
    co_await reply.get();
    if (!self)
        co_return false;
    // The address carries the account: the log says how the login failed, never where it went.
    if (reply->error() != QNetworkReply::NoError) {
        qCInfo(lcSelection) << "provider login failed with network error" << int(reply->error()) << "HTTP"
                            << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        co_return false;
    }
    if (appValues().playerApiUrl != address) {
        qCInfo(lcSelection) << "the provider values changed during the login; its answer is dropped";
        co_return false;
    }
    QString error;
    const auto answer = ProviderLogin::fromAnswer(reply->readAll(), &error);
    if (!answer) {
        qCInfo(lcSelection).noquote() << "provider login failed:" << error;
        co_return false;
    }
    appValues().serverTimeOffset = answer->serverTimeOffset;
    if (m_link.updateExpired)
        m_link.updateExpired(answer->expDate);
    co_return answer->isActiveAt(QDateTime::currentSecsSinceEpoch());
}

QCoro::Task<bool> PlaylistRepository::addPlaylist(QString name, QString username, QString password,
                                                  QString url, QString type)
{
    const QJsonArray held = m_link.heldPlaylists ? m_link.heldPlaylists() : QJsonArray();
    const QByteArray payload =
        portal_payloads::addPlaylist(appValues().macAddress, held, {name, username, password, url, type});
    const PortalReply reply =
        co_await postPortalEnvelope(m_http, appValues().apiUrl + QStringLiteral("/update_playlist"),
                                    m_dataEncode.customEncode(QString::fromUtf8(payload)), m_timeouts);
    if (!reply.isJsonObject || !reply.body.contains(kData))
        co_return false;
    const auto decoded = m_dataEncode.customDecode(reply.body.value(kData).toString());
    if (!decoded || !decoded->isArray())
        co_return false;
    const QJsonArray playlists = decoded->toArray();
    for (const QJsonValue &entry : playlists) {
        const QJsonObject object = entry.toObject();
        if (!entry.isObject() || !object.value(QLatin1String("id")).isString() ||
            !object.value(QLatin1String("url")).isString())
            co_return false;
    }
    if (m_link.replacePlaylists)
        m_link.replacePlaylists(playlists);
    co_return true;
}

QCoro::Task<bool> PlaylistRepository::deletePlaylist(QString id)
{
    const QByteArray payload = portal_payloads::deletePlaylist(appValues().macAddress, id);
    const PortalReply reply =
        co_await postPortalEnvelope(m_http, appValues().apiUrl + QStringLiteral("/update_playlist"),
                                    m_dataEncode.customEncode(QString::fromUtf8(payload)), m_timeouts);
    if (!reply.isJsonObject || !reply.body.contains(kData))
        co_return false;

    const QString storeName = StorageRepository::setBoxName(id);
    std::shared_ptr<KeyValueStore> store = co_await m_storage.stores().open(storeName);
    if (!store)
        co_return false;
    // The selected playlist's store stays open: the program reads it until the selection moves on, and a
    // second open of it must find this one.
    const bool inUse = store.get() == m_storage.dataHive();
    store.reset();
    if (!inUse)
        m_storage.stores().close(storeName);

    QStringList ids;
    if (m_link.heldPlaylists) {
        for (const QJsonValue &entry : m_link.heldPlaylists())
            ids.append(entry.toObject().value(QLatin1String("id")).toString());
    }
    const QString selected = m_link.selectedPlaylistId ? m_link.selectedPlaylistId() : QString();
    const PlaylistDeletion plan = PlaylistDeletion::plan(ids, selected, id);
    if (!plan.found)
        co_return false;
    switch (plan.selection) {
    case PlaylistDeletion::Selection::ClearContents:
        if (m_link.clearContents)
            m_link.clearContents();
        break;
    case PlaylistDeletion::Selection::SelectNeighbour:
        if (m_link.selectPlaylist)
            m_link.selectPlaylist(plan.neighbourId);
        break;
    case PlaylistDeletion::Selection::Keep:
        break;
    }
    if (m_link.removePlaylist)
        m_link.removePlaylist(id);
    co_return true;
}
