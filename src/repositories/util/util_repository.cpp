/*
 * Collects helpers for screens: word lookup in the shared LanguageStrings table, device id
 * derivation, adult-title matching, PIN changes sent to the portal, and time and Base64 texts.
 * getDeviceId reads storage and writes deviceId and macAddress into the shared AppValues.
 * changePinCode reads macAddress and apiUrl from those same values, so they must be set before it
 * runs.
 */
#include "repositories/util/util_repository.h"

#include "repositories/data_encode/data_encode_repository.h"
#include "repositories/playlist/portal_payloads.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"
#include "shared/config/app_values.h"
#include "shared/utils/language_strings.h"

#include <QSettings>
#include <QSysInfo>
#include <QUuid>

namespace {

// The machine identifier as braced GUID text.
QString machineGuid()
{
#ifdef Q_OS_WIN
    // Read from the 64-bit registry view; an empty value falls through to a random id.
    const QSettings registry(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\SQMClient"),
                             QSettings::Registry64Format);
    const QString value = registry.value(QStringLiteral("MachineId")).toString();
    if (!value.isEmpty())
        return value;
#else
    // systemd's machine id: 32 hex digits, the same number a GUID writes in five groups.
    const QByteArray id = QSysInfo::machineUniqueId().trimmed();
    // The id may already be GUID text; that form is tried first.
    const QUuid uuid = QUuid::fromString(QString::fromLatin1(id));
    if (!uuid.isNull())
        return uuid.toString(QUuid::WithBraces);
    // 32 hex digits become 16 bytes, read in RFC 4122 byte order.
    if (id.size() == 32) {
        const QUuid fromHex = QUuid::fromRfc4122(QByteArray::fromHex(id));
        if (!fromHex.isNull())
            return fromHex.toString(QUuid::WithBraces);
    }
#endif
    // No identifier to read: a random one, which the caller stores so it stays the same.
    return QUuid::createUuid().toString(QUuid::WithBraces);
}

} // namespace

QString UtilRepository::getText(const QString &key, const QString &defaultText) const
{
    // A key missing from the table gives `defaultText`, also while the table is empty.
    return LanguageStrings::data().value(key, defaultText);
}

bool UtilRepository::isAdult(const QString &title)
{
    // Substring match ignoring case against three fixed words.
    for (const QLatin1String word : {QLatin1String("adult"), QLatin1String("xxx"), QLatin1String("porn")})
        if (title.contains(word, Qt::CaseInsensitive))
            return true;
    return false;
}

void UtilRepository::setWords(QHash<QString, QString> words)
{
    // Replaces the whole table that every getText call reads.
    LanguageStrings::data() = std::move(words);
}

QString UtilRepository::deriveDeviceId()
{
    // "{abcd1234-…}" becomes "ABCD1234-…" and then "WINDOWS-ABCD1234-…".
    QString guid = machineGuid().toUpper();
    guid.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    return QStringLiteral("WINDOWS-") + guid;
}

QCoro::Task<bool> UtilRepository::getDeviceId()
{
    AppValues &values = appValues();
    values.macAddress = m_storage.getCoreData(store_keys::macAddress);
    const QString stored = m_storage.getCoreData(store_keys::windowsDeviceId);
    // A stored id wins, so a random fallback id stays the same across runs.
    if (!stored.isEmpty()) {
        values.deviceId = stored;
    } else {
        values.deviceId = deriveDeviceId();
        // Saved on first derivation so later runs take the branch above.
        m_storage.saveCoreData(store_keys::windowsDeviceId, values.deviceId);
    }
    co_return true;
}

QCoro::Task<bool> UtilRepository::changePinCode(QString pin)
{
    const AppValues &values = appValues();
    const QString scrambled =
        m_dataEncode.customEncode(QString::fromUtf8(portal_payloads::changePin(values.macAddress, pin)));
    const PortalReply reply = co_await postPortalEnvelope(
        m_http, values.apiUrl + QStringLiteral("/changeParentPin"), scrambled, m_timeouts);
    // No JSON object or no "data" means failure without decoding.
    if (!reply.isJsonObject || !reply.body.contains(QLatin1String("data")))
        co_return false;
    co_return m_dataEncode.customDecode(reply.body.value(QLatin1String("data")).toString()).has_value();
}

QString UtilRepository::getTimeFormat() const
{
    // Only the exact text "24-hour" gives the 24-hour pattern.
    return m_storage.getCoreData(store_keys::timeFormat) == QLatin1String("24-hour")
               ? QStringLiteral("HH:mm")
               : QStringLiteral("hh:mm a");
}

QString UtilRepository::getTimeStrFromSeconds(qint64 seconds)
{
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    QString text;
    if (seconds >= 3600)
        text = two(seconds / 3600) + QStringLiteral(" : ");
    // For 125 there is no hour part: 125/60 = 2 and 125%60 = 5 give "02 : 05".
    return text + two(seconds % 3600 / 60) + QStringLiteral(" : ") + two(seconds % 60);
}

QString UtilRepository::decodeBase64(const QString &text)
{
    // Any decoding error gives an empty string, not partial text.
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? QString::fromUtf8(*decoded) : QString();
}
