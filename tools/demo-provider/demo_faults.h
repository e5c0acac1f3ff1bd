#pragma once

#include <QHash>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

// Test switches for the media streams: make one stream address ("live/3", "movie/5", "series/7") answer
// 404, or stop sending, or reset its connection once an answer reaches a given byte; heal it again.
// A switch acts on answers already under way as well as on new ones, as a failing server does.
//
// Control: GET /demo/stream-fault?stream=live/3&mode=404|stall|reset|none[&after_bytes=N]; ?reset=1 heals
// every stream.
class DemoFaults {
public:
    enum class Mode { None, NotFound, Stall, Reset };
    struct Fault {
        Mode mode = Mode::None;
        // Where the fault hits: a file's byte offset, or for an endless live stream the bytes sent on the
        // answer so far.
        qint64 afterBytes = 0;
    };
    // The answer a write belongs to: its connection, and the server's stop flag.
    struct Answer {
        QString stream;
        int localPort = 0;
        int remotePort = 0;
        const std::atomic<bool> *stopping = nullptr;
    };
    using Write = std::function<bool(const char *, size_t)>;

    void set(const QString &stream, Fault fault);
    void clear();
    Fault of(const QString &stream) const;

    // The switch a control request asks for; none when `mode` is not one of the words above.
    static std::optional<Fault> parse(const QString &mode, const QString &afterBytes);

    // Sends `length` bytes that sit at byte `offset` of the answer through `write`, checked against the
    // stream's switch as it is at each step. A stall blocks until the switch changes or the server stops;
    // a reset tears the connection down; a 404 switched on while the answer runs ends it. False when the
    // answer is to end.
    bool send(const Answer &answer, qint64 offset, const char *data, size_t length, const Write &write) const;

private:
    mutable std::mutex m_mutex;
    QHash<QString, Fault> m_faults;
};
