#pragma once

#include "player/mpv_options.h"
#include "player/player_load_options.h"
#include "player/player_error.h"
#include "player/player_track.h"

#include <QColor>
#include <QElapsedTimer>
#include <QObject>
#include <QQmlParserStatus>
#include <QStringList>
#include <QTimer>
#include <QVariantList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class MpvCore;
struct mpv_event;

// The thin layer over one libmpv instance: the operations and observable values the player screens use.
// Every notification arrives on the thread that owns the object; libmpv's own threads only post a call.
//
// A player with video output draws nothing by itself: bind it to a video item. It waits for the item's
// render context before it loads an address, since libmpv cannot draw an item loaded before that.
//
// An item starts playing before it has data: "playing" is sent before "buffering", so a listener that
// follows the latest of the two shows the wait.
//
// Live streams: when an address makes no progress for `stallTimeout` milliseconds, or a stream that had
// been playing breaks off, the player opens the address once more before it reports an error.
class MpvPlayer : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    // Fixed when the player starts (at once in C++, when the component completes in QML).
    Q_PROPERTY(bool videoOutput READ videoOutput WRITE setVideoOutput NOTIFY outputChanged)
    Q_PROPERTY(bool audioOutput READ audioOutput WRITE setAudioOutput NOTIFY outputChanged)
    Q_PROPERTY(int stallTimeout READ stallTimeout WRITE setStallTimeout NOTIFY stallTimeoutChanged)

    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(double bufferedPosition READ bufferedPosition NOTIFY bufferedPositionChanged)
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(bool buffering READ buffering NOTIFY bufferingChanged)
    Q_PROPERTY(bool seekable READ seekable NOTIFY seekableChanged)
    Q_PROPERTY(QStringList queue READ queue NOTIFY queueChanged)
    Q_PROPERTY(QVariantList audioTracks READ audioTracksVariant NOTIFY tracksChanged)
    Q_PROPERTY(QVariantList subtitleTracks READ subtitleTracksVariant NOTIFY tracksChanged)
    Q_PROPERTY(
        QString currentAudioTrack READ currentAudioTrack WRITE setAudioTrack NOTIFY currentAudioTrackChanged)
    Q_PROPERTY(QString currentSubtitleTrack READ currentSubtitleTrack WRITE setSubtitleTrack NOTIFY
                   currentSubtitleTrackChanged)
    // How text subtitles look. Sizes and margins are pixels of a 720-high picture (libmpv scales them with
    // the picture); the box behind the text is left out while its colour is transparent.
    Q_PROPERTY(double subtitleFontSize READ subtitleFontSize WRITE setSubtitleFontSize NOTIFY
                   subtitleStyleChanged)
    Q_PROPERTY(QString subtitleFont READ subtitleFont WRITE setSubtitleFont NOTIFY subtitleStyleChanged)
    Q_PROPERTY(QColor subtitleBackground READ subtitleBackground WRITE setSubtitleBackground NOTIFY
                   subtitleStyleChanged)
    Q_PROPERTY(int subtitleMarginX READ subtitleMarginX WRITE setSubtitleMarginX NOTIFY subtitleStyleChanged)
    Q_PROPERTY(int subtitleMarginY READ subtitleMarginY WRITE setSubtitleMarginY NOTIFY subtitleStyleChanged)
    Q_PROPERTY(PlayerError error READ error NOTIFY errorChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged)

public:
    static constexpr int kDefaultStallTimeout = 8000;

    // For QML: starts when the component completes, with the outputs set by then.
    explicit MpvPlayer(QObject *parent = nullptr);
    // Starts at once.
    explicit MpvPlayer(PlayerOutput output, QObject *parent = nullptr);
    ~MpvPlayer() override;

    // Replaces whatever is loaded by a one-item queue holding `address` and starts playing it, with libmpv's
    // default request headers, or with `options` (also when the stream is reopened after a break).
    Q_INVOKABLE void open(const QString &address);
    void open(const QString &address, const PlayerLoadOptions &options);
    Q_INVOKABLE void play();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void playOrPause();
    // Ends the stream and empties the queue (the connection to the server closes); open() starts again.
    Q_INVOKABLE void stop();
    // Jumps to `seconds` from the start.
    Q_INVOKABLE void seek(double seconds);
    // Percent, 100 unchanged; kept within 0 and 200.
    Q_INVOKABLE void setVolume(double percent);
    // A track id from the track lists, or "auto" or "no".
    Q_INVOKABLE void setAudioTrack(const QString &id);
    Q_INVOKABLE void setSubtitleTrack(const QString &id);
    // Stops and lets go of libmpv; the player does nothing afterwards.
    Q_INVOKABLE void dispose();

    bool videoOutput() const { return m_output.video; }
    void setVideoOutput(bool on);
    bool audioOutput() const { return m_output.audio; }
    void setAudioOutput(bool on);
    int stallTimeout() const { return m_stallTimer.interval(); }
    void setStallTimeout(int ms);

    // Seconds (libmpv's microseconds kept as a fraction); a live stream may have no duration (0). Both stay
    // as they were when the item stops or fails, until the next open().
    double position() const { return m_position; }
    double duration() const { return m_duration; }
    // How far the received data reaches, in seconds from the start (0 while unknown).
    double bufferedPosition() const { return m_bufferedPosition; }
    double volume() const { return m_volume; }
    bool playing() const { return m_playing; }
    bool buffering() const { return m_buffering; }
    bool seekable() const { return m_seekable; }
    QStringList queue() const { return m_queue; }
    // Each list starts with the pseudo-tracks "auto" and "no", then the media's tracks in its order.
    QList<PlayerTrack> audioTrackList() const { return m_audioTracks; }
    QList<PlayerTrack> subtitleTrackList() const { return m_subtitleTracks; }
    QVariantList audioTracksVariant() const;
    QVariantList subtitleTracksVariant() const;
    QString currentAudioTrack() const { return m_currentAudio; }
    QString currentSubtitleTrack() const { return m_currentSubtitle; }
    PlayerError error() const { return m_error; }
    QString errorText() const { return m_error.message; }

    double subtitleFontSize() const { return m_subtitleFontSize; }
    void setSubtitleFontSize(double size);
    QString subtitleFont() const { return m_subtitleFont; }
    void setSubtitleFont(const QString &family);
    QColor subtitleBackground() const { return m_subtitleBackground; }
    void setSubtitleBackground(const QColor &colour);
    int subtitleMarginX() const { return m_subtitleMarginX; }
    void setSubtitleMarginX(int margin);
    int subtitleMarginY() const { return m_subtitleMarginY; }
    void setSubtitleMarginY(int margin);

    // The libmpv instance, for the video item. Null before start and after dispose.
    std::shared_ptr<MpvCore> core() const { return m_core; }

    void classBegin() override;
    void componentComplete() override;

signals:
    void outputChanged();
    void stallTimeoutChanged();
    void positionChanged(double position);
    void durationChanged(double duration);
    void bufferedPositionChanged();
    void subtitleStyleChanged();
    void volumeChanged(double volume);
    void playingChanged(bool playing);
    void bufferingChanged(bool buffering);
    void seekableChanged();
    void queueChanged();
    void tracksChanged();
    void currentAudioTrackChanged();
    void currentSubtitleTrackChanged();
    void errorChanged();
    void errorOccurred(const PlayerError &error);
    // open() was called: whatever the picture shows now belongs to the previous item.
    void opened();
    void fileLoaded();
    // The item played to its end (not sent for a live stream that broke off).
    void endReached();
    // Sent when the player starts or lets go of libmpv.
    void coreChanged();

private slots:
    void renderReadyChanged();

private:
    void start();
    void drainEvents();
    void handleEvent(const mpv_event &event);
    void handleProperty(quint64 id, const void *data, int format);
    void handleEndFile(const mpv_event &event);
    void loadAddress(double startAt);
    bool isCurrent() const;
    void recoverOrFail(const PlayerError &failure);
    // Ends the stream and every retry of it; the address is kept.
    void halt();
    void fail(const PlayerError &failure);
    void setProgress(double position);
    void emitPosition();
    bool isReportFromBeforeSeek(double position);
    void setBuffering(bool loading, bool pausedForCache);
    void updatePlaying();
    void updateStallWatch();
    void setTrackList(const QVariant &list);
    void setStringProperty(const char *name, const QString &value);
    void setOwnedProperty(const char *name, int format, void *data, quint64 reply, int &inFlight);
    void changeSubtitleStyle(const std::function<void()> &change);
    void applySubtitleStyle();
    void setBufferedPosition(double position);
    void command(const QStringList &args, quint64 reply = 0);
    void applyLoadOptions();

    PlayerOutput m_output;
    bool m_deferStart = false;
    std::shared_ptr<MpvCore> m_core;
    std::atomic<bool> m_drainPosted{false};

    QString m_address; // the address open() was last given
    PlayerLoadOptions m_loadOptions; // and its request headers
    QByteArray m_defaultUserAgent;   // libmpv's own, for loads that name none
    bool m_waitingForRender = false;
    quint64 m_openGeneration = 0;
    qint64 m_expectedEntry = -1; // libmpv's playlist entry of the newest load; -1 while unknown
    qint64 m_currentEntry = -1;  // the entry libmpv started last
    bool m_active = false;       // an item is loading or loaded
    bool m_progressed = false;   // the current item's position has moved
    bool m_recoveryUsed = false;
    QElapsedTimer m_sinceRecovery;

    double m_cacheTime = 0; // the furthest the received data has reached, for the stall watch
    double m_bufferedPosition = 0;
    double m_position = 0;
    double m_duration = 0;
    bool m_lengthGrows = false; // the length rose while the item played: a stream, not a file
    double m_volume = 100;
    // Our settings libmpv has not confirmed yet (see setOwnedProperty).
    int m_volumeSetsInFlight = 0;
    int m_pauseSetsInFlight = 0;
    bool m_paused = false;
    bool m_loading = false;
    bool m_pausedForCache = false;
    bool m_playing = false;
    bool m_buffering = false;
    bool m_seekable = false;
    QStringList m_queue;
    QList<PlayerTrack> m_audioTracks{PlayerTrack::autoTrack(), PlayerTrack::noTrack()};
    QList<PlayerTrack> m_subtitleTracks{PlayerTrack::autoTrack(), PlayerTrack::noTrack()};
    QString m_currentAudio;
    QString m_currentSubtitle;
    PlayerError m_error;

    // libmpv's own defaults until set.
    double m_subtitleFontSize = 55;
    QString m_subtitleFont = QStringLiteral("sans-serif");
    QColor m_subtitleBackground = Qt::transparent;
    int m_subtitleMarginX = 25;
    int m_subtitleMarginY = 22;

    QTimer m_positionTimer;
    QElapsedTimer m_sincePositionSent;
    // The newest jump while the engine may still report positions from before it.
    std::optional<double> m_seekTarget;
    QElapsedTimer m_sinceSeek;
    QTimer m_stallTimer;
};
