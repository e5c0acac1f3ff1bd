/*
 * Inhibits the screensaver over D-Bus while the current entry is full-window, has a signal and its
 * player plays. follow() tracks the current entry's player and, like each playingChanged, only
 * restarts a zero-interval timer. apply() then compares the wanted state with m_requested and
 * calls inhibit or release. Inhibit answers asynchronously, so each request gets a generation
 * number. An answer that arrives after a release or a newer request is undone at once with
 * UnInhibit.
 */
#include "platform/screensaver_inhibitor.h"

#include "app/media_session_entry.h"
#include "app/media_sessions.h"
#include "player/mpv_player.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcScreensaver, "mirelo.platform.screensaver")

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");

// The service name doubles as the interface name.
QDBusMessage call(const QString &method)
{
    return QDBusMessage::createMethodCall(kService, kPath, kService, method);
}

} // namespace

ScreensaverInhibitor::ScreensaverInhibitor(QObject *parent) : QObject(parent)
{
    // Changes of one moment (a new item: stop, load, play) settle before the bus hears of them.
    m_settle.setSingleShot(true);
    m_settle.setInterval(0);
    connect(&m_settle, &QTimer::timeout, this, &ScreensaverInhibitor::apply);
    connect(&MediaSessions::instance(), &MediaSessions::currentChanged, this, &ScreensaverInhibitor::follow);
    connect(&MediaSessions::instance(), &MediaSessions::currentUpdated, this, &ScreensaverInhibitor::follow);
    follow();
}

ScreensaverInhibitor::~ScreensaverInhibitor()
{
    release(true);
}

void ScreensaverInhibitor::follow()
{
    MediaSessionEntry *entry = MediaSessions::instance().current();
    MpvPlayer *player = entry ? entry->player() : nullptr;
    if (player != m_player) {
        if (m_player)
            disconnect(m_player, nullptr, this, nullptr);
        m_player = player;
        if (player)
            connect(player, &MpvPlayer::playingChanged, &m_settle, qOverload<>(&QTimer::start));
    }
    m_settle.start();
}

void ScreensaverInhibitor::apply()
{
    const MediaSessionEntry *entry = MediaSessions::instance().current();
    m_wanted = entry && entry->fullWindow() && !entry->noSignal() && m_player && m_player->playing();
    if (m_wanted && !m_requested)
        inhibit();
    else if (!m_wanted && m_requested)
        release(false);
}

void ScreensaverInhibitor::inhibit()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a bus m_requested stays false, so a later apply tries again.
    if (!bus.isConnected())
        return;
    m_requested = true;
    const quint64 generation = ++m_generation;
    QDBusMessage message = call(QStringLiteral("Inhibit"));
    message << QStringLiteral("Mirelo") << QStringLiteral("Playing a video");
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                QDBusPendingReply<quint32> reply = *w;
                if (reply.isError()) {
                    // No screensaver on this desktop: nothing to keep off.
                    qCInfo(lcScreensaver, "Inhibit failed: %s", qPrintable(reply.error().message()));
                    // A failure clears m_requested only for the latest request, so an older
                    // failure cannot cancel a newer call.
                    if (generation == m_generation)
                        m_requested = false;
                    return;
                }
                // Example: Inhibit goes out as generation 1, a pause releases it (generation 2),
                // then the cookie arrives. It no longer matches, so it is handed straight back.
                if (generation != m_generation || !m_requested) {
                    QDBusMessage undo = call(QStringLiteral("UnInhibit"));
                    undo << reply.value();
                    QDBusConnection::sessionBus().send(undo);
                    return;
                }
                m_cookie = reply.value();
            });
}

// At the end of the program the call is waited for (briefly), since the connection closes right after.
void ScreensaverInhibitor::release(bool wait)
{
    if (!m_requested)
        return;
    m_requested = false;
    ++m_generation; // an answer still out is undone when it comes
    // If the answer has not come yet, the generation bump alone takes care of it.
    if (!m_cookie)
        return;
    QDBusMessage message = call(QStringLiteral("UnInhibit"));
    message << *m_cookie;
    m_cookie.reset();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (wait)
        bus.call(message, QDBus::Block, 1000);
    else
        bus.send(message);
}
