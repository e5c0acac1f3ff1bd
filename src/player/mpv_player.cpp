#include "player/mpv_player.h"

#include "player/mpv_core.h"
#include "player/mpv_node.h"
#include "player/stream_address.h"

#include <QLoggingCategory>
#include <QMetaObject>

#include <mpv/client.h>

#include <algorithm>
#include <cmath>

// Never logs an address: provider addresses carry the account's user name and password.
Q_LOGGING_CATEGORY(lcPlayer, "mirelo.player")

namespace {

// About 12 position updates a second.
constexpr int kPositionInterval = 80;
// A reopened stream counts as healthy again after it has made progress for this long.
constexpr qint64 kRecoveredAfterMs = 10000;
constexpr double kMaxVolume = 200;
// After a jump, reports far from its target are from before it, until the engine has had this long to land.
constexpr double kSeekLandingSeconds = 1.5;
constexpr qint64 kSeekLandingMs = 1500;

enum Observed : quint64 {
    kTimePos = 1,
    kDuration,
    kPause,
    kPausedForCache,
    kVolume,
    kTrackList,
    kAid,
    kSid,
    kPlaylist,
    kSeekable,
    kCacheTime,
};

// Command replies carry their kind in the high bits and the open generation in the low bits.
constexpr quint64 kReplyLoadfile = quint64(1) << 56;
constexpr quint64 kReplyOther = quint64(2) << 56;
// Settings whose reports are ignored while a newer setting of ours is on its way.
constexpr quint64 kReplyVolume = quint64(3) << 56;
constexpr quint64 kReplyPause = quint64(4) << 56;
constexpr quint64 kReplyKindMask = quint64(0xff) << 56;

} // namespace

MpvPlayer::MpvPlayer(QObject *parent) : QObject(parent)
{
    m_positionTimer.setSingleShot(true);
    m_positionTimer.setInterval(kPositionInterval);
    connect(&m_positionTimer, &QTimer::timeout, this, &MpvPlayer::emitPosition);
    m_stallTimer.setSingleShot(true);
    m_stallTimer.setInterval(kDefaultStallTimeout);
    connect(&m_stallTimer, &QTimer::timeout, this, [this] {
        qCDebug(lcPlayer) << "no progress for" << m_stallTimer.interval() << "ms";
        recoverOrFail(
            PlayerError{PlayerError::Kind::Stalled, 0, QStringLiteral("the stream stopped delivering")});
    });
}

MpvPlayer::MpvPlayer(PlayerOutput output, QObject *parent) : MpvPlayer(parent)
{
    m_output = output;
    start();
}

MpvPlayer::~MpvPlayer()
{
    dispose();
}

void MpvPlayer::classBegin()
{
    m_deferStart = true;
}

void MpvPlayer::componentComplete()
{
    m_deferStart = false;
    start();
}

void MpvPlayer::setVideoOutput(bool on)
{
    if (m_core || on == m_output.video)
        return;
    m_output.video = on;
    emit outputChanged();
}

void MpvPlayer::setAudioOutput(bool on)
{
    if (m_core || on == m_output.audio)
        return;
    m_output.audio = on;
    emit outputChanged();
}

void MpvPlayer::setStallTimeout(int ms)
{
    ms = std::max(ms, 100);
    if (ms == m_stallTimer.interval())
        return;
    m_stallTimer.setInterval(ms);
    updateStallWatch();
    emit stallTimeoutChanged();
}

void MpvPlayer::start()
{
    if (m_core || m_deferStart)
        return;
    QString error;
    m_core = MpvCore::create(mpvOptions(m_output), &error);
    if (!m_core) {
        fail(PlayerError{PlayerError::Kind::Setup, 0, error});
        return;
    }
    mpv_handle *h = m_core->handle();
    m_core->setOwner(this);
    mpv_observe_property(h, kTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(h, kDuration, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(h, kPause, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(h, kPausedForCache, "paused-for-cache", MPV_FORMAT_FLAG);
    mpv_observe_property(h, kVolume, "volume", MPV_FORMAT_DOUBLE);
    mpv_observe_property(h, kTrackList, "track-list", MPV_FORMAT_NODE);
    mpv_observe_property(h, kAid, "aid", MPV_FORMAT_STRING);
    mpv_observe_property(h, kSid, "sid", MPV_FORMAT_STRING);
    mpv_observe_property(h, kPlaylist, "playlist", MPV_FORMAT_NODE);
    mpv_observe_property(h, kSeekable, "seekable", MPV_FORMAT_FLAG);
    mpv_observe_property(h, kCacheTime, "demuxer-cache-time", MPV_FORMAT_DOUBLE);
    applySubtitleStyle();
    // A volume chosen before the engine started (the saved one) holds against the engine's own 100.
    if (m_volume != 100) {
        double volume = m_volume;
        setOwnedProperty("volume", MPV_FORMAT_DOUBLE, &volume, kReplyVolume, m_volumeSetsInFlight);
    }
    if (char *agent = mpv_get_property_string(h, "user-agent")) {
        m_defaultUserAgent = agent;
        mpv_free(agent);
    }
    // Called from libmpv's threads, and re-entrantly from our own calls on this thread: only post.
    mpv_set_wakeup_callback(
        h,
        [](void *context) {
            auto *self = static_cast<MpvPlayer *>(context);
            if (!self->m_drainPosted.exchange(true))
                QMetaObject::invokeMethod(self, &MpvPlayer::drainEvents, Qt::QueuedConnection);
        },
        this);
    emit coreChanged();
}

void MpvPlayer::dispose()
{
    if (!m_core)
        return;
    mpv_handle *h = m_core->handle();
    // After this returns libmpv calls nothing of ours any more.
    mpv_set_wakeup_callback(h, nullptr, nullptr);
    m_core->setOwner(nullptr);
    const char *stop[] = {"stop", nullptr};
    mpv_command(h, stop);
    m_stallTimer.stop();
    m_positionTimer.stop();
    m_core.reset();
    m_volumeSetsInFlight = 0;
    m_pauseSetsInFlight = 0;
    m_active = false;
    m_waitingForRender = false;
    setBuffering(false, false);
    updatePlaying();
    emit coreChanged();
}

void MpvPlayer::open(const QString &address)
{
    open(address, PlayerLoadOptions{});
}

void MpvPlayer::open(const QString &address, const PlayerLoadOptions &options)
{
    m_address = address;
    m_loadOptions = options;
    m_recoveryUsed = false;
    emit opened();
    if (m_error.isError()) {
        m_error = {};
        emit errorChanged();
    }
    if (!m_core)
        return;
    m_active = true;
    m_position = 0;
    m_seekTarget.reset();
    emit positionChanged(0);
    if (m_duration != 0) {
        m_duration = 0;
        emit durationChanged(0);
    }
    m_lengthGrows = false;
    if (m_output.video && !m_core->renderReady()) {
        m_waitingForRender = true;
        updatePlaying();
        setBuffering(true, false);
        return;
    }
    loadAddress(0);
}

void MpvPlayer::renderReadyChanged()
{
    if (m_core && m_waitingForRender && m_core->renderReady()) {
        m_waitingForRender = false;
        loadAddress(0);
    }
}

void MpvPlayer::loadAddress(double startAt)
{
    ++m_openGeneration;
    m_expectedEntry = -1;
    m_progressed = false;
    m_cacheTime = 0;
    setBufferedPosition(0);
    m_active = true;
    if (!isStreamAddress(m_address)) {
        // Ends as an address libmpv cannot load would, and never reaches libmpv.
        QMetaObject::invokeMethod(
            this,
            [this, generation = m_openGeneration] {
                if (generation == m_openGeneration)
                    fail(PlayerError{PlayerError::Kind::Engine, MPV_ERROR_LOADING_FAILED,
                                     QString::fromUtf8(mpv_error_string(MPV_ERROR_LOADING_FAILED))});
            },
            Qt::QueuedConnection);
        return;
    }
    applyLoadOptions();
    QStringList args{QStringLiteral("loadfile"), m_address, QStringLiteral("replace")};
    if (startAt > 0)
        args << QStringLiteral("start=%1").arg(startAt, 0, 'f', 3);
    command(args, kReplyLoadfile | (m_openGeneration & ~kReplyKindMask));
    updatePlaying();
    setBuffering(true, m_pausedForCache);
    updateStallWatch();
}

void MpvPlayer::play()
{
    if (!m_core)
        return;
    int flag = 0;
    setOwnedProperty("pause", MPV_FORMAT_FLAG, &flag, kReplyPause, m_pauseSetsInFlight);
    m_paused = false;
    updatePlaying();
    updateStallWatch();
}

void MpvPlayer::pause()
{
    if (!m_core)
        return;
    int flag = 1;
    setOwnedProperty("pause", MPV_FORMAT_FLAG, &flag, kReplyPause, m_pauseSetsInFlight);
    m_paused = true;
    updatePlaying();
    updateStallWatch();
}

void MpvPlayer::playOrPause()
{
    if (m_paused)
        play();
    else
        pause();
}

void MpvPlayer::seek(double seconds)
{
    if (!m_core || !m_active || !std::isfinite(seconds))
        return;
    seconds = std::max(0.0, seconds);
    command({QStringLiteral("seek"), QString::number(seconds, 'f', 3), QStringLiteral("absolute")},
            kReplyOther);
    // Shown at once so that two quick steps build on each other.
    m_position = seconds;
    m_seekTarget = seconds;
    m_sinceSeek.start();
    m_positionTimer.stop();
    m_sincePositionSent.start();
    emit positionChanged(m_position);
    updateStallWatch();
}

void MpvPlayer::setVolume(double percent)
{
    if (!std::isfinite(percent))
        return;
    percent = std::clamp(percent, 0.0, kMaxVolume);
    setOwnedProperty("volume", MPV_FORMAT_DOUBLE, &percent, kReplyVolume, m_volumeSetsInFlight);
    if (percent != m_volume) {
        m_volume = percent;
        emit volumeChanged(m_volume);
    }
}

void MpvPlayer::setAudioTrack(const QString &id)
{
    setStringProperty("aid", id);
}

void MpvPlayer::setSubtitleTrack(const QString &id)
{
    setStringProperty("sid", id);
}

// libmpv reports a property's value some time after it changed: a report still on its way when we set
// the property again holds the older value. Counting our settings until libmpv confirms them lets the
// handlers skip those reports, so that two quick steps (down and up, pause and play) both count.
void MpvPlayer::setOwnedProperty(const char *name, int format, void *data, quint64 reply, int &inFlight)
{
    if (m_core && mpv_set_property_async(m_core->handle(), reply, name, mpv_format(format), data) >= 0)
        ++inFlight;
}

void MpvPlayer::setStringProperty(const char *name, const QString &value)
{
    if (!m_core)
        return;
    const QByteArray text = value.toUtf8();
    const char *data = text.constData();
    mpv_set_property_async(m_core->handle(), kReplyOther, name, MPV_FORMAT_STRING, &data);
}

void MpvPlayer::setSubtitleFontSize(double size)
{
    if (std::isfinite(size) && size > 0 && size != m_subtitleFontSize)
        changeSubtitleStyle([&] { m_subtitleFontSize = size; });
}

void MpvPlayer::setSubtitleFont(const QString &family)
{
    if (!family.isEmpty() && family != m_subtitleFont)
        changeSubtitleStyle([&] { m_subtitleFont = family; });
}

void MpvPlayer::setSubtitleBackground(const QColor &colour)
{
    if (colour != m_subtitleBackground)
        changeSubtitleStyle([&] { m_subtitleBackground = colour; });
}

void MpvPlayer::setSubtitleMarginX(int margin)
{
    if (margin >= 0 && margin != m_subtitleMarginX)
        changeSubtitleStyle([&] { m_subtitleMarginX = margin; });
}

void MpvPlayer::setSubtitleMarginY(int margin)
{
    if (margin >= 0 && margin != m_subtitleMarginY)
        changeSubtitleStyle([&] { m_subtitleMarginY = margin; });
}

void MpvPlayer::changeSubtitleStyle(const std::function<void()> &change)
{
    change();
    applySubtitleStyle();
    emit subtitleStyleChanged();
}

// Also hands a style set before libmpv started over once it runs.
void MpvPlayer::applySubtitleStyle()
{
    setStringProperty("sub-font-size", QString::number(m_subtitleFontSize));
    setStringProperty("sub-font", m_subtitleFont);
    setStringProperty("sub-back-color", m_subtitleBackground.name(QColor::HexArgb));
    setStringProperty("sub-margin-x", QString::number(m_subtitleMarginX));
    setStringProperty("sub-margin-y", QString::number(m_subtitleMarginY));
}

void MpvPlayer::setBufferedPosition(double position)
{
    if (position == m_bufferedPosition)
        return;
    m_bufferedPosition = position;
    emit bufferedPositionChanged();
}

void MpvPlayer::command(const QStringList &args, quint64 reply)
{
    QList<QByteArray> utf8;
    utf8.reserve(args.size());
    for (const QString &a : args)
        utf8.append(a.toUtf8());
    std::vector<const char *> argv;
    argv.reserve(utf8.size() + 1);
    for (const QByteArray &a : utf8)
        argv.push_back(a.constData());
    argv.push_back(nullptr);
    const int rc = mpv_command_async(m_core->handle(), reply, argv.data());
    if (rc < 0)
        qCWarning(lcPlayer) << "command" << args.first() << "refused:" << mpv_error_string(rc);
}

namespace {

// A header value from a playlist, without the line breaks that would let it add headers of its own.
QByteArray headerValue(const QString &value)
{
    QByteArray out = value.toUtf8();
    out.removeIf([](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
    return out;
}

} // namespace

// Set synchronously, so that they are in place before the load that follows reads them.
void MpvPlayer::applyLoadOptions()
{
    mpv_handle *h = m_core->handle();
    const QByteArray agent =
        m_loadOptions.userAgent.isEmpty() ? m_defaultUserAgent : headerValue(m_loadOptions.userAgent);
    const QByteArray referrer = headerValue(m_loadOptions.referrer);
    mpv_set_property_string(h, "user-agent", agent.constData());
    mpv_set_property_string(h, "referrer", referrer.constData());
    QByteArray origin;
    mpv_node field;
    mpv_node_list fields{0, &field, nullptr};
    if (!m_loadOptions.origin.isEmpty()) {
        origin = "Origin: " + headerValue(m_loadOptions.origin);
        field.format = MPV_FORMAT_STRING;
        field.u.string = origin.data();
        fields.num = 1;
    }
    mpv_node list;
    list.format = MPV_FORMAT_NODE_ARRAY;
    list.u.list = &fields;
    const int rc = mpv_set_property(h, "http-header-fields", MPV_FORMAT_NODE, &list);
    if (rc < 0)
        qCWarning(lcPlayer) << "request headers refused:" << mpv_error_string(rc);
}

QVariantList MpvPlayer::audioTracksVariant() const
{
    QVariantList list;
    for (const PlayerTrack &t : m_audioTracks)
        list.append(t.toVariant());
    return list;
}

QVariantList MpvPlayer::subtitleTracksVariant() const
{
    QVariantList list;
    for (const PlayerTrack &t : m_subtitleTracks)
        list.append(t.toVariant());
    return list;
}

void MpvPlayer::drainEvents()
{
    m_drainPosted = false;
    // Handling an event may dispose of the player (a slot reacting to a signal), so check each round.
    while (m_core) {
        const mpv_event *event = mpv_wait_event(m_core->handle(), 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
}

void MpvPlayer::handleEvent(const mpv_event &event)
{
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto *p = static_cast<const mpv_event_property *>(event.data);
        handleProperty(event.reply_userdata, p->data, p->format);
        break;
    }
    case MPV_EVENT_COMMAND_REPLY:
        if ((event.reply_userdata & kReplyKindMask) == kReplyLoadfile) {
            if ((event.reply_userdata & ~kReplyKindMask) != (m_openGeneration & ~kReplyKindMask))
                break; // an older load, already replaced
            const auto *reply = static_cast<const mpv_event_command *>(event.data);
            const QVariantMap result = mpvNodeToVariant(&reply->result).toMap();
            if (event.error < 0)
                fail(PlayerError{PlayerError::Kind::Engine, event.error,
                                 QString::fromUtf8(mpv_error_string(event.error))});
            else
                m_expectedEntry = result.value(QStringLiteral("playlist_entry_id"), -1).toLongLong();
        } else if (event.error < 0) {
            qCDebug(lcPlayer) << "command failed:" << mpv_error_string(event.error);
        }
        break;
    case MPV_EVENT_SET_PROPERTY_REPLY:
        if ((event.reply_userdata & kReplyKindMask) == kReplyVolume && m_volumeSetsInFlight > 0)
            --m_volumeSetsInFlight;
        if ((event.reply_userdata & kReplyKindMask) == kReplyPause && m_pauseSetsInFlight > 0)
            --m_pauseSetsInFlight;
        if (event.error < 0)
            qCDebug(lcPlayer) << "setting a property failed:" << mpv_error_string(event.error);
        break;
    case MPV_EVENT_START_FILE:
        m_currentEntry = static_cast<const mpv_event_start_file *>(event.data)->playlist_entry_id;
        break;
    case MPV_EVENT_FILE_LOADED:
        if (isCurrent())
            emit fileLoaded();
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        setBuffering(false, m_pausedForCache);
        break;
    case MPV_EVENT_END_FILE:
        handleEndFile(event);
        break;
    default:
        break;
    }
}

void MpvPlayer::handleProperty(quint64 id, const void *data, int format)
{
    auto flag = [&](bool fallback) {
        return format == MPV_FORMAT_FLAG ? *static_cast<const int *>(data) != 0 : fallback;
    };
    auto number = [&](double fallback) {
        return format == MPV_FORMAT_DOUBLE ? *static_cast<const double *>(data) : fallback;
    };
    auto text = [&]() {
        return format == MPV_FORMAT_STRING ? QString::fromUtf8(*static_cast<char *const *>(data)) : QString();
    };

    switch (id) {
    case kTimePos:
        // Positions of an item we already replaced would flash the old time.
        if (format == MPV_FORMAT_DOUBLE && isCurrent() && !isReportFromBeforeSeek(number(0)))
            setProgress(number(0));
        break;
    case kDuration: {
        // Not when the item goes (stopped, failed, being reopened): the length stays with the position
        // reached, so that a broken movie's place can still be saved. open() clears both for the next item.
        if (format != MPV_FORMAT_DOUBLE)
            break;
        const double d = number(0);
        if (d != m_duration) {
            // A file knows its length from the start; a live stream's length is what has arrived so far.
            if (m_duration > 0 && d > m_duration)
                m_lengthGrows = true;
            m_duration = d;
            emit durationChanged(d);
        }
        break;
    }
    case kPause:
        if (m_pauseSetsInFlight > 0)
            break;
        m_paused = flag(false);
        updatePlaying();
        updateStallWatch();
        break;
    case kPausedForCache:
        setBuffering(m_loading, flag(false));
        break;
    case kVolume: {
        if (m_volumeSetsInFlight > 0)
            break;
        const double v = number(m_volume);
        if (v != m_volume) {
            m_volume = v;
            emit volumeChanged(v);
        }
        break;
    }
    case kTrackList:
        setTrackList(format == MPV_FORMAT_NODE ? mpvNodeToVariant(static_cast<const mpv_node *>(data))
                                               : QVariant());
        break;
    case kAid:
        if (const QString t = text(); t != m_currentAudio) {
            m_currentAudio = t;
            emit currentAudioTrackChanged();
        }
        break;
    case kSid:
        if (const QString t = text(); t != m_currentSubtitle) {
            m_currentSubtitle = t;
            emit currentSubtitleTrackChanged();
        }
        break;
    case kPlaylist: {
        QStringList queue;
        if (format == MPV_FORMAT_NODE) {
            const QVariantList items = mpvNodeToVariant(static_cast<const mpv_node *>(data)).toList();
            for (const QVariant &item : items)
                queue.append(item.toMap().value(QStringLiteral("filename")).toString());
        }
        if (queue != m_queue) {
            m_queue = queue;
            emit queueChanged();
        }
        break;
    }
    case kCacheTime:
        // Data still arriving counts as progress for the stall watch, even while the picture waits
        // (after a reconnect, a live stream's clock jumps ahead and the picture holds until it is due).
        if (format != MPV_FORMAT_DOUBLE || !isCurrent())
            break;
        setBufferedPosition(number(0));
        if (number(0) > m_cacheTime) {
            m_cacheTime = number(0);
            updateStallWatch();
        }
        break;
    case kSeekable:
        if (const bool s = flag(false); s != m_seekable) {
            m_seekable = s;
            emit seekableChanged();
        }
        break;
    default:
        break;
    }
}

void MpvPlayer::handleEndFile(const mpv_event &event)
{
    const auto *end = static_cast<const mpv_event_end_file *>(event.data);
    // An item we already replaced ends with "stop" (or, if it failed first, with an error): not ours to
    // report.
    if (m_expectedEntry == -1 || end->playlist_entry_id != m_expectedEntry)
        return;
    m_active = false;
    switch (end->reason) {
    case MPV_END_FILE_REASON_ERROR:
        qCDebug(lcPlayer) << "item ended with error" << end->error;
        if (m_progressed) {
            recoverOrFail(PlayerError{PlayerError::Kind::Engine, end->error,
                                      QString::fromUtf8(mpv_error_string(end->error))});
        } else {
            fail(PlayerError{PlayerError::Kind::Engine, end->error,
                             QString::fromUtf8(mpv_error_string(end->error))});
        }
        return;
    case MPV_END_FILE_REASON_EOF: {
        // A live stream has no end of its own: when it stops, the connection was lost for longer than
        // the reconnects could bridge; its length is only what it delivered. A file that stops well
        // before its length lost its connection too. (A media served without range requests is not
        // seekable either, but it knows its length and ends at it.)
        const bool atItsLength = m_duration > 0 && m_position >= m_duration - 2;
        const bool lengthKnown = m_duration > 0 || !m_seekable;
        if (m_lengthGrows || (!atItsLength && lengthKnown)) {
            recoverOrFail(PlayerError{PlayerError::Kind::Ended, 0, QStringLiteral("the stream ended early")});
            return;
        }
        setBuffering(false, false);
        updatePlaying();
        updateStallWatch();
        emit endReached();
        return;
    }
    default:
        setBuffering(false, false);
        updatePlaying();
        updateStallWatch();
        return;
    }
}

bool MpvPlayer::isCurrent() const
{
    return m_expectedEntry != -1 && m_currentEntry == m_expectedEntry;
}

void MpvPlayer::recoverOrFail(const PlayerError &failure)
{
    if (!m_core || m_address.isEmpty())
        return;
    if (m_recoveryUsed) {
        fail(failure);
        return;
    }
    qCDebug(lcPlayer) << "reopening the address after" << failure.kind;
    m_recoveryUsed = true;
    m_sinceRecovery.invalidate();
    loadAddress(m_seekable ? m_position : 0);
}

void MpvPlayer::stop()
{
    m_address.clear();
    m_waitingForRender = false;
    halt();
}

void MpvPlayer::halt()
{
    m_active = false;
    m_stallTimer.stop();
    if (m_core) {
        const char *stop[] = {"stop", nullptr};
        mpv_command_async(m_core->handle(), kReplyOther, stop);
    }
    m_expectedEntry = -1;
    ++m_openGeneration;
    setBuffering(false, false);
    updatePlaying();
}

void MpvPlayer::fail(const PlayerError &failure)
{
    // Nothing may keep retrying behind the error.
    halt();
    m_error = failure;
    emit errorChanged();
    emit errorOccurred(m_error);
}

void MpvPlayer::setProgress(double position)
{
    if (position != m_position && m_active) {
        m_progressed = true;
        if (m_recoveryUsed) {
            if (!m_sinceRecovery.isValid())
                m_sinceRecovery.start();
            else if (m_sinceRecovery.elapsed() > kRecoveredAfterMs)
                m_recoveryUsed = false;
        }
        updateStallWatch();
    }
    m_position = position;
    if (!m_sincePositionSent.isValid() || m_sincePositionSent.elapsed() >= kPositionInterval)
        emitPosition();
    else if (!m_positionTimer.isActive())
        m_positionTimer.start(int(kPositionInterval - m_sincePositionSent.elapsed()));
}

bool MpvPlayer::isReportFromBeforeSeek(double position)
{
    if (!m_seekTarget)
        return false;
    if (std::abs(position - *m_seekTarget) > kSeekLandingSeconds && m_sinceSeek.elapsed() < kSeekLandingMs)
        return true;
    m_seekTarget.reset();
    return false;
}

void MpvPlayer::emitPosition()
{
    m_positionTimer.stop();
    m_sincePositionSent.start();
    emit positionChanged(m_position);
}

void MpvPlayer::setBuffering(bool loading, bool pausedForCache)
{
    m_loading = loading;
    m_pausedForCache = pausedForCache;
    const bool buffering = m_loading || m_pausedForCache;
    if (buffering != m_buffering) {
        m_buffering = buffering;
        emit bufferingChanged(buffering);
    }
}

void MpvPlayer::updatePlaying()
{
    const bool playing = m_core && m_active && !m_paused;
    if (playing != m_playing) {
        m_playing = playing;
        emit playingChanged(playing);
    }
}

void MpvPlayer::updateStallWatch()
{
    // Watch only while the item should move: loaded or loading, not paused by the user.
    if (m_core && m_active && !m_paused && !m_waitingForRender)
        m_stallTimer.start();
    else
        m_stallTimer.stop();
}

void MpvPlayer::setTrackList(const QVariant &list)
{
    QList<PlayerTrack> audio{PlayerTrack::autoTrack(), PlayerTrack::noTrack()};
    QList<PlayerTrack> subtitles{PlayerTrack::autoTrack(), PlayerTrack::noTrack()};
    for (const QVariant &entry : list.toList()) {
        const QVariantMap t = entry.toMap();
        const QString type = t.value(QStringLiteral("type")).toString();
        PlayerTrack track{QString::number(t.value(QStringLiteral("id")).toLongLong()),
                          t.value(QStringLiteral("title")).toString(),
                          t.value(QStringLiteral("lang")).toString()};
        if (type == QLatin1String("audio"))
            audio.append(track);
        else if (type == QLatin1String("sub"))
            subtitles.append(track);
    }
    if (audio != m_audioTracks || subtitles != m_subtitleTracks) {
        m_audioTracks = audio;
        m_subtitleTracks = subtitles;
        emit tracksChanged();
    }
}

// Its meta-object lives here, not in the library's shared moc unit, so that a program using other objects of
// the library (the command line) does not link the player and libmpv.
#include "moc_mpv_player.cpp"
