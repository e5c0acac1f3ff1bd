#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

// An MPEG-TS clip looped without end at its own pace, as a provider sends a live channel: every loop's
// clock references, time stamps and continuity counters carry on from the loop before, so a player sees one
// unbroken stream. The clip starts with its tables and a key frame, so every connection does too.
class LiveClip {
public:
    // Null when the file is missing or is not a clip of whole 188-byte packets with video time stamps.
    static std::shared_ptr<const LiveClip> load(const QString &path);

    qint64 durationTicks() const { return m_duration; } // 90 kHz
    qsizetype size() const { return m_bytes.size(); }

    // Sends the stream through `write` until it refuses or `stopping` is set. The first `leadSeconds` go
    // at once (a player starts without waiting for the clock), the rest at the clip's own bit rate.
    void stream(const std::function<bool(const char *, size_t)> &write, const std::atomic<bool> &stopping,
                double leadSeconds = 1.0) const;

    // One loop's packets with the time stamps moved on by `loop` clip lengths and the continuity counters
    // carried in `counters` (one byte per PID, 8192 PIDs).
    QByteArray loop(qint64 loop, QByteArray &counters) const;

    // HLS: the endless stream cut at every second key frame. Segment `index` counts from the first loop's
    // start; each begins with the tables and a key frame.
    int segmentsPerLoop() const { return int(m_cuts.size()); }
    double segmentSeconds() const { return double(m_duration) / 90000.0 / segmentsPerLoop(); }
    QByteArray segment(qint64 index) const;

private:
    void dropAudioPastTheLoop();
    void findCuts();

    QList<qsizetype> m_cuts; // packet offsets where segments start
    qsizetype m_tables = 0;  // the leading packets that are tables (PAT, PMT, SDT), not media

    QByteArray m_bytes;
    qint64 m_duration = 0;
};
