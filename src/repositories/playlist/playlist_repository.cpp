/*
 * Talks to the device portal through postPortalEnvelope and keeps its answers in the core store.
 * load() tries the bases from apiAttempts in turn and remembers the first that returns a JSON
 * object as the API address. It stores the decoded start-up answer and passes it to loadData, or
 * else falls back to the stored copy. loadData applies the languages, and keepPlaylists writes the
 * offline copy and builds the records. addPlaylist and deletePlaylist post to the remembered
 * address with the stored MAC address, so both rely on load having set them.
 */
#include "repositories/playlist/playlist_repository.h"

#include "repositories/data_encode/data_encode_repository.h"
#include "repositories/data_encode/json_text.h"
#include "repositories/playlist/portal_payloads.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"
#include "repositories/util/language_step.h"
#include "shared/config/app_values.h"
#include "shared/utils/language_strings.h"

#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QPointer>

// Declared only: the category is defined with the envelope code, so both files log under one name.
Q_DECLARE_LOGGING_CATEGORY(lcPortal)
Q_LOGGING_CATEGORY(lcSelection, "mirelo.playlist")

namespace {

const QString kData = QStringLiteral("data");

// An empty key counts as absent without a warning. Stored text that is not a JSON list is logged
// and also left out.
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
    // One member is enough, so an answer with only urls passes.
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
    // Example: with two bases this gives first, second, second. With none, load goes straight to
    // the stored copy.
    for (int index : {0, 1, 2, 1}) {
        if (index < bases.size())
            attempts.append(bases.at(index));
    }
    return attempts;
}

QCoro::Task<DeviceData> PlaylistRepository::load()
{
    AppValues &values = appValues();
    const QString scrambled =
        m_dataEncode.customEncode(QString::fromUtf8(portal_payloads::playlistInfo(values.deviceId)));
    std::optional<QJsonObject> answer;
    // The coroutine resumes after each request, and the guard stops it before it touches members
    // if the repository was destroyed meanwhile.
    QPointer<PlaylistRepository> self(this);
    for (const QString &base : apiAttempts()) {
        const PortalReply reply = co_await postPortalEnvelope(m_http, base + QStringLiteral("/playlist_info"),
                                                              scrambled, m_timeouts);
        if (!self)
            co_return DeviceData{false, Failure{}};
        if (!reply.isJsonObject)
            continue;
        // Saved as soon as a base answers with an object, even when its data cannot be read, so
        // later additions and deletions go to this base.
        values.apiUrl = base;
        m_storage.saveCoreData(store_keys::apiUrl, base);
        const auto decoded = m_dataEncode.customDecode(reply.body.value(kData).toString());
        if (decoded && decoded->isObject() && isStartUpAnswer(decoded->toObject())) {
            answer = decoded->toObject();
            break;
        }
        qCInfo(lcPortal).noquote() << "the answer of" << base << "cannot be read";
    }
    // A readable answer is stored first and then turned into playlists. answered stays true even
    // if loadData fails.
    if (answer && storeAnswer(*answer))
        co_return DeviceData{true, loadData(false, *answer)};
    // The offline fallback: the stored copy, when there is one.
    if (m_storage.getCoreData(store_keys::playlists).isEmpty())
        co_return DeviceData{false, Failure{LanguageStrings::data().value(
                                        QStringLiteral("failed_to_connect_server"), QStringLiteral("Failed to connect server"))}};
    // Restored from the store so that later requests carry the last known device key and MAC
    // address.
    values.deviceKey = m_storage.getCoreData(store_keys::deviceKey);
    values.macAddress = m_storage.getCoreData(store_keys::macAddress);
    co_return DeviceData{false, loadData(true, QJsonObject())};
}

bool PlaylistRepository::storeAnswer(const QJsonObject &answer)
{
    AppValues &values = appValues();
    values.deviceKey = json_text::toText(answer.value(QLatin1String("device_key")));
    m_storage.saveCoreData(store_keys::deviceKey, values.deviceKey);
    values.macAddress = json_text::toText(answer.value(QLatin1String("mac_address")));
    m_storage.saveCoreData(store_keys::macAddress, values.macAddress);
    // The PIN goes only to the store, unlike the device key and MAC address.
    m_storage.saveCoreData(store_keys::lockCode,
                           json_text::toText(answer.value(QLatin1String("parent_pin"))));
    return true;
}

Result<QList<PlayListModel>> PlaylistRepository::loadData(bool isFromLocal, const QJsonObject &data)
{
    QJsonObject source = data;
    // Stored languages and playlists are read back as if a portal had sent them. A missing or
    // unreadable one is simply absent.
    if (isFromLocal) {
        source = QJsonObject();
        if (const auto languages = storedList(m_storage, store_keys::languages))
            source.insert(QStringLiteral("languages"), *languages);
        if (const auto urls = storedList(m_storage, store_keys::playlists))
            source.insert(QStringLiteral("urls"), *urls);
    }

    if (source.contains(QLatin1String("languages"))) {
        const QJsonValue languages = source.value(QLatin1String("languages"));
        // Languages that are not a list, or that language_step rejects, stop loading. Without the
        // member, this step is skipped.
        if (!languages.isArray() || !language_step::apply(m_storage, languages.toArray()))
            return Failure{};
    }
    // No list at all is a device without playlists, not a reason to keep the splash screen.
    if (!source.contains(QLatin1String("urls")))
        return QList<PlayListModel>();
    return keepPlaylists(source.value(QLatin1String("urls")));
}

Result<QList<PlayListModel>> PlaylistRepository::keepPlaylists(const QJsonValue &urls)
{
    if (!urls.isArray()) {
        qCWarning(lcPortal) << "the portal's playlists are not a list";
        return Failure{};
    }
    QJsonArray usable;
    for (const QJsonValue &entry : urls.toArray()) {
        // A non-object entry becomes an empty object, so it too has no address and fails.
        const QJsonValue url = entry.toObject().value(QLatin1String("url"));
        if (!url.isString()) {
            qCWarning(lcPortal) << "a portal playlist without an address stops the start-up";
            return Failure{};
        }
        // A plain substring test: entries without "http" anywhere are dropped from the records but
        // still saved below.
        if (url.toString().contains(QLatin1String("http")))
            usable.append(entry);
    }
    // The whole list, unusable entries included, is the offline copy.
    m_storage.saveCoreData(store_keys::playlists,
                           QString::fromUtf8(QJsonDocument(urls.toArray()).toJson(QJsonDocument::Compact)));

    QList<PlayListModel> records;
    for (const QJsonValue &entry : usable) {
        QString error;
        const auto record = PlayListModel::fromJson(entry.toObject(), &error);
        // One unreadable record fails the whole start-up, unlike addPlaylist, which leaves such a
        // record out.
        if (!record) {
            qCWarning(lcSelection).noquote() << "a portal playlist cannot be read:" << error;
            return Failure{};
        }
        records.append(*record);
    }
    return records;
}

QCoro::Task<Result<QList<PlayListModel>>> PlaylistRepository::addPlaylist(QJsonArray held, QString name,
                                                                          QString username, QString password,
                                                                          QString url, QString type)
{
    const QByteArray payload =
        portal_payloads::addPlaylist(appValues().macAddress, held, {name, username, password, url, type});
    const PortalReply reply =
        co_await postPortalEnvelope(m_http, appValues().apiUrl + QStringLiteral("/update_playlist"),
                                    m_dataEncode.customEncode(QString::fromUtf8(payload)), m_timeouts);
    if (!reply.isJsonObject || !reply.body.contains(kData))
        co_return Failure{};
    const auto decoded = m_dataEncode.customDecode(reply.body.value(kData).toString());
    if (!decoded || !decoded->isArray())
        co_return Failure{};
    const QJsonArray playlists = decoded->toArray();
    // All entries are checked before any record is built, so one object lacking a string id or url
    // rejects the whole answer.
    for (const QJsonValue &entry : playlists) {
        const QJsonObject object = entry.toObject();
        if (!entry.isObject() || !object.value(QLatin1String("id")).isString() ||
            !object.value(QLatin1String("url")).isString())
            co_return Failure{};
    }
    QList<PlayListModel> list;
    for (const QJsonValue &entry : playlists) {
        QString error;
        if (auto record = PlayListModel::fromJson(entry.toObject(), &error))
            list.append(*record);
        else
            qCWarning(lcSelection).noquote() << "a portal playlist is left out:" << error;
    }
    co_return list;
}

QCoro::Task<bool> PlaylistRepository::deletePlaylist(QString id)
{
    const QByteArray payload = portal_payloads::deletePlaylist(appValues().macAddress, id);
    const PortalReply reply =
        co_await postPortalEnvelope(m_http, appValues().apiUrl + QStringLiteral("/update_playlist"),
                                    m_dataEncode.customEncode(QString::fromUtf8(payload)), m_timeouts);
    // Any object with a data member counts as confirmation; the data itself is not decoded.
    if (!reply.isJsonObject || !reply.body.contains(kData))
        co_return false;

    const QString storeName = StorageRepository::setBoxName(id);
    std::shared_ptr<KeyValueStore> store = co_await m_storage.stores().open(storeName);
    // If the store cannot be opened, the result is false even though the portal has already
    // deleted the playlist.
    if (!store)
        co_return false;
    // The selected playlist's store stays open: the program reads it until the selection moves on, and a
    // second open of it must find this one.
    const bool inUse = store.get() == m_storage.dataHive();
    // The local reference is dropped before close, so this coroutine holds none of the store.
    store.reset();
    if (!inUse)
        m_storage.stores().close(storeName);

    co_return true;
}
