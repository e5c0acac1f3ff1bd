/*
 * Publishes the MPRIS player interface for whichever entry MediaSessions reports as current,
 * reading state from that entry's player and passing commands back to it. follow() rewires player
 * signals when the current entry or player changes. Every change only restarts a zero-interval
 * single-shot notice. When the notice fires, sendChangedProperties compares a fresh snapshot with
 * the last one sent and emits PropertiesChanged with just the differing keys. Seeks are checked
 * against seekability, duration and microsecond overflow before they reach the player.
 */
#include "platform/mpris_player_adaptor.h"

#include "app/media_session_entry.h"
#include "app/media_sessions.h"
#include "app/picture_guard.h"
#include "player/mpv_player.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString kInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
// MPRIS times are microseconds and the player's are seconds: 2.5 s becomes 2500000.
constexpr double kMicro = 1e6;

} // namespace

MprisPlayerAdaptor::MprisPlayerAdaptor(QObject *parent) : QDBusAbstractAdaptor(parent)
{
    // Several values often change together (a new item: title, length, status): one notice for all.
    m_notice.setSingleShot(true);
    m_notice.setInterval(0);
    connect(&m_notice, &QTimer::timeout, this, &MprisPlayerAdaptor::sendChangedProperties);
    connect(&MediaSessions::instance(), &MediaSessions::currentChanged, this, &MprisPlayerAdaptor::follow);
    connect(&MediaSessions::instance(), &MediaSessions::currentUpdated, this, &MprisPlayerAdaptor::follow);
    follow();
    // Taken after follow(), so the first notice compares against the starting state and sends
    // nothing unless something changed in between.
    m_sent = snapshot();
}

MpvPlayer *MprisPlayerAdaptor::player() const
{
    return m_entry ? m_entry->player() : nullptr;
}

void MprisPlayerAdaptor::follow()
{
    MediaSessionEntry *entry = MediaSessions::instance().current();
    MpvPlayer *now = entry ? entry->player() : nullptr;
    // Going from an entry to none counts as a new entry; a changed player under the same entry and
    // title keeps the id.
    if (entry != m_entry || (entry && entry->title() != m_trackTitle)) {
        ++m_track;
        m_trackTitle = entry ? entry->title() : QString();
    }
    m_entry = entry;
    if (now != m_player) {
        if (m_player)
            disconnect(m_player, nullptr, this, nullptr);
        m_player = now;
        if (now) {
            connect(now, &MpvPlayer::playingChanged, this, &MprisPlayerAdaptor::scheduleNotice);
            connect(now, &MpvPlayer::durationChanged, this, &MprisPlayerAdaptor::scheduleNotice);
            connect(now, &MpvPlayer::volumeChanged, this, &MprisPlayerAdaptor::scheduleNotice);
            connect(now, &MpvPlayer::seekableChanged, this, &MprisPlayerAdaptor::scheduleNotice);
            connect(now, &MpvPlayer::fileLoaded, this, &MprisPlayerAdaptor::scheduleNotice);
        }
    }
    scheduleNotice();
}

void MprisPlayerAdaptor::scheduleNotice()
{
    m_notice.start();
}

QVariantMap MprisPlayerAdaptor::snapshot() const
{
    // Keys must match the Q_PROPERTY names, since they go straight into PropertiesChanged.
    // Position is not included, so its steady advance during playback triggers no notice.
    return {
        {QStringLiteral("PlaybackStatus"), playbackStatus()},
        {QStringLiteral("Metadata"), metadata()},
        {QStringLiteral("Volume"), volume()},
        {QStringLiteral("CanGoNext"), canGoNext()},
        {QStringLiteral("CanGoPrevious"), canGoPrevious()},
        {QStringLiteral("CanPlay"), canPlay()},
        {QStringLiteral("CanPause"), canPlay()},
        {QStringLiteral("CanSeek"), canSeek()},
    };
}

// Listeners (the desktop's media panel, playerctl --follow) learn of changes from PropertiesChanged.
void MprisPlayerAdaptor::sendChangedProperties()
{
    const QVariantMap now = snapshot();
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (m_sent.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    m_sent = now;
    if (changed.isEmpty())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(
        kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    // Interface name, changed values, then an empty list of invalidated names.
    signal << kInterface << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

QString MprisPlayerAdaptor::playbackStatus() const
{
    const MpvPlayer *p = player();
    // An empty queue means nothing is loaded, so an idle player reports Stopped rather than
    // Paused.
    if (!p || p->queue().isEmpty())
        return QStringLiteral("Stopped");
    return p->playing() ? QStringLiteral("Playing") : QStringLiteral("Paused");
}

QDBusObjectPath MprisPlayerAdaptor::trackId() const
{
    if (!player())
        return QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    return QDBusObjectPath(QStringLiteral("/org/mirelo/track/%1").arg(m_track));
}

QVariantMap MprisPlayerAdaptor::metadata() const
{
    QVariantMap map{{QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId())}};
    const MpvPlayer *p = player();
    if (!p)
        return map;
    // m_entry is set here, because player() only returns a player through it.
    if (!m_entry->title().isEmpty())
        map.insert(QStringLiteral("xesam:title"), m_entry->title());
    // The desktop fetches the artwork itself: only a web address, never a local file a provider named.
    if (isPictureAddress(QUrl(m_entry->artUrl())))
        map.insert(QStringLiteral("mpris:artUrl"), m_entry->artUrl());
    // Length is omitted when the duration is not positive; 90.5 s is sent as 90500000.
    if (p->duration() > 0)
        map.insert(QStringLiteral("mpris:length"), qlonglong(p->duration() * kMicro));
    return map;
}

// The player's volume is a percentage up to 200; MPRIS counts 1.0 as 100 %.
double MprisPlayerAdaptor::volume() const
{
    const MpvPlayer *p = player();
    // A player volume of 150 is reported as 1.5; with no player, 1.0.
    return p ? p->volume() / 100.0 : 1.0;
}

void MprisPlayerAdaptor::setVolume(double volume)
{
    // Any client on the bus may send NaN or an infinity; clamping lets NaN through and takes infinity to
    // the top.
    if (!std::isfinite(volume))
        return;
    if (MpvPlayer *p = player())
        p->setVolume(std::clamp(volume, 0.0, 2.0) * 100.0);
}

qlonglong MprisPlayerAdaptor::position() const
{
    const MpvPlayer *p = player();
    return p ? qlonglong(p->position() * kMicro) : 0;
}

bool MprisPlayerAdaptor::canGoNext() const
{
    // player() is tested first so that m_entry is known to be set before it is used.
    return player() && m_entry->canGoNext();
}
bool MprisPlayerAdaptor::canGoPrevious() const
{
    return player() && m_entry->canGoPrevious();
}
bool MprisPlayerAdaptor::canPlay() const
{
    return player() != nullptr;
}
bool MprisPlayerAdaptor::canSeek() const
{
    return player() && player()->seekable();
}

void MprisPlayerAdaptor::Next()
{
    if (canGoNext())
        emit m_entry->nextRequested();
}

void MprisPlayerAdaptor::Previous()
{
    if (canGoPrevious())
        emit m_entry->previousRequested();
}

void MprisPlayerAdaptor::Pause()
{
    if (MpvPlayer *p = player())
        p->pause();
}

void MprisPlayerAdaptor::PlayPause()
{
    if (MpvPlayer *p = player())
        p->playOrPause();
}

// A stream is not unloaded from outside: the screen that shows it stays, paused.
void MprisPlayerAdaptor::Stop()
{
    Pause();
}

void MprisPlayerAdaptor::Play()
{
    if (MpvPlayer *p = player())
        p->play();
}

void MprisPlayerAdaptor::Seek(qlonglong offset)
{
    MpvPlayer *p = player();
    if (!p || !p->seekable())
        return;
    // The offset is relative and may be negative. The target stays at zero or above and, with a
    // known duration, at most the end: at 10 s an offset of -15000000 gives 0.
    double target = std::max(0.0, p->position() + double(offset) / kMicro);
    if (p->duration() > 0)
        target = std::min(target, p->duration());
    // An offset near the edges of its range must not reach the player, nor overflow the Seeked position.
    if (!std::isfinite(target) || target * kMicro >= double(std::numeric_limits<qlonglong>::max()))
        return;
    p->seek(target);
    // Seeked carries the target sent to the player, not a position read back.
    emit Seeked(qlonglong(target * kMicro));
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath &track, qlonglong position)
{
    MpvPlayer *p = player();
    if (!p || !p->seekable() || track != trackId() || position < 0)
        return;
    const double target = double(position) / kMicro;
    // Unlike Seek, a position past the end is ignored rather than clamped.
    if (!std::isfinite(target) || !std::isfinite(p->duration()) || (p->duration() > 0 && target > p->duration()))
        return;
    p->seek(target);
    emit Seeked(position);
}

// Any address is accepted and ignored, matching the empty scheme list of the root interface.
void MprisPlayerAdaptor::OpenUri(const QString &) {}
