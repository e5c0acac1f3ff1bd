/*
 * Keeps the "mylist" sign-in state in the database through `PortalDatabase`: sessions are stored
 * under a hash of their token, and two `RateLimiter`s count failed sign-ins per client-and-MAC
 * pair and per client. A session is made by `create`, looked up by `find` and dropped by `remove`.
 * A page is expected to call `signInAllowed` before checking a key, then `signInFailed` or
 * `signInSucceeded`. Sign-in form tokens are not stored at all; they carry their own expiry and
 * are checked against an HMAC made with the secret read from the shared setting.
 */
#include "mylist_sessions.h"

#include "portal_database.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace {

constexpr auto kSessionLifetime = std::chrono::hours(1);

// Pair failures are counted under "client|MAC"; for example client "c" and MAC "aa:bb" give the
// key "c|aa:bb".
QString pairKey(const QString &client, const QString &macAddress)
{
    // The MAC address as typed, cut short: a long text must not grow the table.
    return client + QLatin1Char('|') + macAddress.left(32);
}

QByteArray randomBytes(qsizetype count)
{
    // Only `count / 4` 32-bit words are filled, which covers the whole array for the 32 and 16
    // bytes asked for here.
    QByteArray bytes(count, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), count / 4);
    return bytes;
}

} // namespace

// Every process reads the same "form-secret" setting, with a fresh random 32-byte value offered as
// the default, so tokens signed by one process check out in another.
MylistSessions::MylistSessions(PortalDatabase &database)
    : m_database(database), m_pairFailures(database, QStringLiteral("signin-pair"), kPairBurst, kPairRefill),
      m_clientFailures(database, QStringLiteral("signin-client"), kClientBurst, kClientRefill),
      m_secret(
          QByteArray::fromHex(database.sharedSetting(QStringLiteral("form-secret"), randomBytes(32).toHex())))
{
}

// Only a hash of a session's token is stored: whoever reads the database cannot take over a session.
QByteArray MylistSessions::tokenHash(const QString &token)
{
    // Tokens are hex, so Latin-1 loses nothing; the stored key is the 64-character hex SHA-256.
    return QCryptographicHash::hash(token.toLatin1(), QCryptographicHash::Sha256).toHex();
}

QString MylistSessions::randomToken()
{
    // 32 random bytes give a 64-character hex token.
    return QString::fromLatin1(randomBytes(32).toHex());
}

bool MylistSessions::sameText(const QString &a, const QString &b)
{
    // A length mismatch returns at once; for equal lengths every byte is XORed in, with no early
    // exit on the first difference.
    const QByteArray left = a.toUtf8(), right = b.toUtf8();
    if (left.size() != right.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < left.size(); ++i)
        difference |= static_cast<unsigned char>(left.at(i) ^ right.at(i));
    return difference == 0;
}

QString MylistSessions::create(qint64 device)
{
    const qint64 now = RateLimiter::now();
    // Expired rows are cleared before each insert, so sessions do not pile up.
    m_database.pruneExpired(now);
    const QString token = randomToken();
    // The CSRF token is a second, independent random value; the expiry is now plus 3 600 000 ms.
    const SessionRecord session{
        device, randomToken(),
        now + std::chrono::duration_cast<std::chrono::milliseconds>(kSessionLifetime).count()};
    // An empty string means the session was not saved, and callers must treat it as a failed
    // sign-in.
    if (!m_database.createSession(tokenHash(token), session))
        return {};
    return token;
}

std::optional<MylistSessions::Session> MylistSessions::find(const QString &token)
{
    // Real tokens are 64 characters, so anything over 128 is refused without hashing or a database
    // query.
    if (token.size() > 128)
        return std::nullopt;
    const auto session = m_database.findSession(tokenHash(token), RateLimiter::now());
    if (!session)
        return std::nullopt;
    return Session{session->device, session->csrfToken, session->expiresAt};
}

void MylistSessions::remove(const QString &token)
{
    m_database.removeSession(tokenHash(token));
}

bool MylistSessions::signInAllowed(const QString &client, const QString &macAddress)
{
    // Because of `&&`, the per-client limiter is not consulted when the pair is already refused.
    return m_pairFailures.allowed(pairKey(client, macAddress)) && m_clientFailures.allowed(client);
}

void MylistSessions::signInFailed(const QString &client, const QString &macAddress)
{
    m_pairFailures.spend(pairKey(client, macAddress));
    m_clientFailures.spend(client);
}

void MylistSessions::signInSucceeded(const QString &client, const QString &macAddress)
{
    // Only the pair count is cleared; the client's wider count stays, so a success does not
    // restore its budget over other devices.
    m_pairFailures.forget(pairKey(client, macAddress));
}

QByteArray MylistSessions::signature(const QByteArray &payload) const
{
    return QMessageAuthenticationCode::hash(payload, m_secret, QCryptographicHash::Sha256).toHex();
}

QString MylistSessions::newSignInToken() const
{
    // Sign-in token expiry is in seconds, unlike session expiry: now plus 3600.
    const qint64 expires = QDateTime::currentSecsSinceEpoch() +
                           std::chrono::duration_cast<std::chrono::seconds>(kSignInTokenLifetime).count();
    // The payload is "E.R", with E the expiry second and R 32 hex characters of randomness, and
    // the signature is appended after a further dot.
    const QByteArray payload = QByteArray::number(expires) + '.' + randomBytes(16).toHex();
    return QString::fromLatin1(payload + '.' + signature(payload));
}

bool MylistSessions::validSignInToken(const QString &token) const
{
    // `lastIndexOf` is needed because the payload itself contains a dot; `dot <= 0` rejects tokens
    // with no dot or nothing before it.
    const qsizetype dot = token.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || token.size() > 200)
        return false;
    const QByteArray payload = token.left(dot).toLatin1();
    // The signature is recomputed from the payload and compared in constant time, so any edited
    // expiry or random part fails here.
    if (!sameText(token.mid(dot + 1), QString::fromLatin1(signature(payload))))
        return false;
    bool ok = false;
    // The expiry is the text before the payload's first dot; a token is still valid in the very
    // second it expires.
    const qint64 expires = payload.left(payload.indexOf('.')).toLongLong(&ok);
    return ok && expires >= QDateTime::currentSecsSinceEpoch();
}
