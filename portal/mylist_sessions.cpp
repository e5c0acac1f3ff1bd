#include "mylist_sessions.h"

#include <QByteArray>
#include <QRandomGenerator>

namespace {

constexpr auto kSessionLifetime = std::chrono::hours(1);
constexpr int kFreeAttempts = 5;
constexpr auto kLockTime = std::chrono::minutes(5);

} // namespace

QString MylistSessions::randomToken()
{
    QByteArray bytes(32, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toHex());
}

bool MylistSessions::sameText(const QString &a, const QString &b)
{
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
    std::lock_guard lock(m_mutex);
    const auto now = Clock::now();
    for (auto it = m_sessions.begin(); it != m_sessions.end();)
        it = it->expires < now ? m_sessions.erase(it) : std::next(it);
    const QString token = randomToken();
    m_sessions.insert(token, Session{device, randomToken(), now + kSessionLifetime});
    return token;
}

std::optional<MylistSessions::Session> MylistSessions::find(const QString &token)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_sessions.constFind(token);
    if (it == m_sessions.cend() || it->expires < Clock::now())
        return std::nullopt;
    return *it;
}

void MylistSessions::remove(const QString &token)
{
    std::lock_guard lock(m_mutex);
    m_sessions.remove(token);
}

bool MylistSessions::signInAllowed(const QString &macAddress)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_failures.constFind(macAddress);
    return it == m_failures.cend() || it->count < kFreeAttempts || it->lockedUntil <= Clock::now();
}

void MylistSessions::signInFailed(const QString &macAddress)
{
    std::lock_guard lock(m_mutex);
    Failures &failures = m_failures[macAddress];
    if (failures.count >= kFreeAttempts && failures.lockedUntil <= Clock::now())
        failures.count = kFreeAttempts - 1; // one more try after each wait
    if (++failures.count >= kFreeAttempts)
        failures.lockedUntil = Clock::now() + kLockTime;
}

void MylistSessions::signInSucceeded(const QString &macAddress)
{
    std::lock_guard lock(m_mutex);
    m_failures.remove(macAddress);
}
