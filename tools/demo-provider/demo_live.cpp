/*
 * Loads an MPEG transport stream clip and replays it as an endless live channel. load measures the
 * loop length from the video time stamps, trims trailing audio and finds segment cuts. loop(n)
 * then copies the clip with its PCR, PTS and DTS values moved on by n loop lengths and its
 * continuity counters carried on through an 8192-entry table indexed by PID, so consecutive loops
 * join as one stream. segment serves one cut of such a loop, and stream paces loops out at the
 * clip's own byte rate.
 */
#include "demo_live.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

constexpr int kPacket = 188;
constexpr qint64 kWrap = qint64(1) << 33; // time stamps count modulo 2^33

// A 33-bit PES time stamp spread over five bytes around marker bits.
qint64 readStamp(const uchar *p)
{
    return (qint64(p[0] & 0x0E) << 29) | (qint64(p[1]) << 22) | (qint64(p[2] & 0xFE) << 14) |
           (qint64(p[3]) << 7) | (qint64(p[4]) >> 1);
}

void writeStamp(uchar *p, qint64 value)
{
    // Keeps the four prefix bits of the first byte and sets each marker bit to 1.
    p[0] = uchar((p[0] & 0xF1) | ((value >> 29) & 0x0E));
    p[1] = uchar(value >> 22);
    p[2] = uchar(((value >> 14) & 0xFE) | 1);
    p[3] = uchar(value >> 7);
    p[4] = uchar(((value << 1) & 0xFE) | 1);
}

// Where the payload of packet `p` starts, or -1 without payload.
int payloadStart(const uchar *p)
{
    // Adaptation field control: bit 0 means a payload follows, bit 1 an adaptation field whose
    // length byte is p[4].
    const int control = (p[3] >> 4) & 3;
    if (!(control & 1))
        return -1;
    int start = 4;
    if (control & 2)
        start += 1 + p[4];
    return start < kPacket ? start : -1;
}

// The PES header at `p` (audio or video) with its PTS/DTS moved by `shift`; `onVideoPts` sees video PTS.
template <typename F> void shiftPes(uchar *p, int length, qint64 shift, F &&onVideoPts)
{
    if (length < 14 || p[0] != 0 || p[1] != 0 || p[2] != 1)
        return;
    const uchar stream = p[3];
    if (stream < 0xC0 || stream > 0xEF)
        return;
    // PTS_DTS flags: 2 is a PTS at byte 9, and 3 adds a DTS at byte 14, which needs 19 bytes.
    const int flags = p[7] >> 6;
    if (flags & 2) {
        const qint64 pts = readStamp(p + 9);
        if (stream >= 0xE0)
            onVideoPts(pts);
        writeStamp(p + 9, (pts + shift) % kWrap);
    }
    if (flags == 3 && length >= 19)
        writeStamp(p + 14, (readStamp(p + 14) + shift) % kWrap);
}

} // namespace

std::shared_ptr<const LiveClip> LiveClip::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    auto clip = std::make_shared<LiveClip>();
    clip->m_bytes = file.readAll();
    if (clip->m_bytes.isEmpty() || clip->m_bytes.size() % kPacket != 0)
        return nullptr;
    // The loop length: from the first video frame to one frame past the last.
    qint64 first = -1, last = -1, step = 0;
    // shiftPes writes the stamps back even with a zero shift, so the scan runs on a copy.
    QByteArray scratch = clip->m_bytes;
    for (qsizetype at = 0; at < scratch.size(); at += kPacket) {
        auto *p = reinterpret_cast<uchar *>(scratch.data() + at);
        const int start = payloadStart(p);
        if (p[0] != 0x47 || !(p[1] & 0x40) || start < 0)
            continue;
        shiftPes(p + start, kPacket - start, 0, [&](qint64 pts) {
            // step becomes the smallest rise over the highest PTS so far, i.e. one frame: with
            // frames every 3600 ticks from 0 to 896400, step is 3600 and the duration 900000
            // ticks, ten seconds at 90 kHz.
            if (last >= 0 && pts > last && (step == 0 || pts - last < step))
                step = pts - last;
            if (first < 0 || pts < first)
                first = pts;
            last = std::max(last, pts);
        });
    }
    // Without at least two distinct video PTS values there is no frame step and so no loop length.
    if (first < 0 || step == 0)
        return nullptr;
    clip->m_duration = last - first + step;
    clip->dropAudioPastTheLoop();
    clip->findCuts();
    return clip->m_cuts.isEmpty() ? nullptr : clip;
}

void LiveClip::dropAudioPastTheLoop()
{
    // The encoder's audio runs a frame past the picture; that frame would collide with the next loop's first.
    qint64 firstAudio = -1;
    QSet<int> audioPids;
    for (qsizetype at = 0; at < m_bytes.size(); at += kPacket) {
        const auto *p = reinterpret_cast<const uchar *>(m_bytes.constData() + at);
        const int start = payloadStart(p);
        if (!(p[1] & 0x40) || start < 0 || start + 14 > kPacket)
            continue;
        const uchar *pes = p + start;
        if (pes[0] == 0 && pes[1] == 0 && pes[2] == 1 && pes[3] >= 0xC0 && pes[3] <= 0xDF &&
            (pes[7] & 0x80)) {
            audioPids.insert(((p[1] & 0x1F) << 8) | p[2]);
            const qint64 pts = readStamp(pes + 9);
            if (firstAudio < 0 || pts < firstAudio)
                firstAudio = pts;
        }
    }
    if (firstAudio < 0)
        return;
    QByteArray kept;
    kept.reserve(m_bytes.size());
    bool dropping = false;
    for (qsizetype at = 0; at < m_bytes.size(); at += kPacket) {
        const auto *p = reinterpret_cast<const uchar *>(m_bytes.constData() + at);
        const int pid = ((p[1] & 0x1F) << 8) | p[2];
        if (audioPids.contains(pid)) {
            const int start = payloadStart(p);
            if ((p[1] & 0x40) && start >= 0 && start + 14 <= kPacket)
                dropping = readStamp(p + start + 9) >= firstAudio + m_duration;
            if (dropping)
                continue;
        }
        kept.append(reinterpret_cast<const char *>(p), kPacket);
    }
    m_bytes = kept;
}

void LiveClip::findCuts()
{
    // Video packets that open a PES and carry the random access mark: the key frames, one a second.
    QList<qsizetype> keys;
    for (qsizetype at = 0; at < m_bytes.size(); at += kPacket) {
        const auto *p = reinterpret_cast<const uchar *>(m_bytes.constData() + at);
        const int start = payloadStart(p);
        // Adaptation field present and not empty, with the random access indicator set.
        const bool randomAccess = (p[3] & 0x20) && p[4] > 0 && (p[5] & 0x40);
        if ((p[1] & 0x40) && start >= 0 && start + 4 <= kPacket && randomAccess && p[start] == 0 &&
            p[start + 1] == 0 && p[start + 2] == 1 && p[start + 3] >= 0xE0)
            keys.append(at);
    }
    // m_tables ends at the first packet that opens a PES, counting the packets in front of it; it
    // equals the clip size when no packet does.
    for (m_tables = 0; m_tables < m_bytes.size(); m_tables += kPacket) {
        const auto *p = reinterpret_cast<const uchar *>(m_bytes.constData() + m_tables);
        const int start = payloadStart(p);
        if (start >= 0 && start + 3 <= kPacket && p[start] == 0 && p[start + 1] == 0 && p[start + 2] == 1)
            break;
    }
    // Every other key frame starts a segment, so with a key frame a second each segment spans two
    // seconds.
    for (qsizetype i = 0; i < keys.size(); i += 2)
        m_cuts.append(i == 0 ? 0 : keys[i]); // the first segment keeps the tables in front
}

QByteArray LiveClip::segment(qint64 index) const
{
    // E.g. with segmentsPerLoop() at 3, index 7 is part 1 of loop 2.
    const qint64 n = index / segmentsPerLoop();
    const int part = int(index % segmentsPerLoop());
    QByteArray counters(8192, '\0');
    const QByteArray bytes = loop(n, counters);
    const qsizetype from = m_cuts[part];
    const qsizetype to = part + 1 < m_cuts.size() ? m_cuts[part + 1] : bytes.size();
    // The tables open every segment.
    return (from == 0 ? QByteArray() : bytes.left(m_tables)) + bytes.mid(from, to - from);
}

QByteArray LiveClip::loop(qint64 loop, QByteArray &counters) const
{
    QByteArray out = m_bytes;
    // Shift in 90 kHz ticks, wrapped like the stamps, so that loop n continues where loop n-1
    // ended.
    const qint64 shift = (loop * m_duration) % kWrap;
    for (qsizetype at = 0; at < out.size(); at += kPacket) {
        auto *p = reinterpret_cast<uchar *>(out.data() + at);
        if (p[0] != 0x47)
            continue;
        const int pid = ((p[1] & 0x1F) << 8) | p[2];
        const int control = (p[3] >> 4) & 3;
        if (control & 1) {
            // Each PID's counter goes on from where the previous loop left it, and only packets
            // with payload advance it.
            uchar &counter = reinterpret_cast<uchar &>(counters[pid]);
            p[3] = uchar((p[3] & 0xF0) | (counter & 0x0F));
            counter = uchar((counter + 1) & 0x0F);
        }
        // A length of at least 7 and the PCR flag set mean a 33-bit PCR base sits in the six bytes
        // after the flags; its extension bits are left as they were.
        if ((control & 2) && p[4] >= 7 && (p[5] & 0x10)) {
            uchar *pcr = p + 6;
            qint64 base = (qint64(pcr[0]) << 25) | (qint64(pcr[1]) << 17) | (qint64(pcr[2]) << 9) |
                          (qint64(pcr[3]) << 1) | (pcr[4] >> 7);
            base = (base + shift) % kWrap;
            pcr[0] = uchar(base >> 25);
            pcr[1] = uchar(base >> 17);
            pcr[2] = uchar(base >> 9);
            pcr[3] = uchar(base >> 1);
            pcr[4] = uchar((pcr[4] & 0x7F) | ((base & 1) << 7));
        }
        const int start = payloadStart(p);
        // PID 0 is skipped: it carries the program association table, not PES.
        if ((p[1] & 0x40) && start >= 0 && pid != 0)
            shiftPes(p + start, kPacket - start, shift, [](qint64) {});
    }
    return out;
}

void LiveClip::stream(const std::function<bool(const char *, size_t)> &write,
                      const std::atomic<bool> &stopping, double leadSeconds) const
{
    // m_duration is in 90 kHz ticks, so e.g. 1880000 bytes lasting 900000 ticks go out at 188000
    // bytes a second.
    const double bytesPerSecond = double(m_bytes.size()) * 90000.0 / double(m_duration);
    constexpr qsizetype kChunk = kPacket * 64;
    QByteArray counters(8192, '\0');
    QElapsedTimer clock;
    clock.start();
    qint64 sent = 0;
    for (qint64 n = 0; !stopping.load(); ++n) {
        const QByteArray bytes = loop(n, counters);
        for (qsizetype at = 0; at < bytes.size(); at += kChunk) {
            // Due when the clock has reached this byte, less the lead.
            const double due = double(sent) / bytesPerSecond - leadSeconds;
            // Sleeps for the remaining wait but 1 to 50 ms at a time, so a stop is seen within 50
            // ms.
            while (!stopping.load() && double(clock.elapsed()) / 1000.0 < due)
                std::this_thread::sleep_for(std::chrono::milliseconds(
                    std::clamp<qint64>(qint64((due - double(clock.elapsed()) / 1000.0) * 1000), 1, 50)));
            if (stopping.load())
                return;
            const qsizetype length = std::min(kChunk, bytes.size() - at);
            if (!write(bytes.constData() + at, size_t(length)))
                return;
            sent += length;
        }
    }
}
