#include "repositories/content/utf8_repair.h"

#include "repositories/content/json_string.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Windows-1252's characters for 0x80-0x9F; the five bytes it leaves undefined become U+FFFD.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

void appendCodePoint(QByteArray &out, char16_t code)
{
    if (code < 0x800) {
        out.append(char(0xC0 | (code >> 6)));
    } else {
        out.append(char(0xE0 | (code >> 12)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
    }
    out.append(char(0x80 | (code & 0x3F)));
}

// Whether [p, end), shorter than a whole sequence, is how a well-formed one begins: completed with
// continuation bytes (one of three, as E0, ED, F0 and F4 each allow a narrower second byte) it is one.
bool beginsSequence(const unsigned char *p, const unsigned char *end)
{
    const qsizetype have = end - p;
    if (have <= 0 || have > 3 || *p < 0xC2)
        return false;
    for (const unsigned char fill : {0x80, 0x90, 0xA0}) {
        std::array<unsigned char, 4> whole{fill, fill, fill, fill};
        std::memcpy(whole.data(), p, size_t(have));
        const qsizetype length = json_string::utf8SequenceLength(whole.data(), whole.data() + whole.size());
        if (length > have)
            return true;
    }
    return false;
}

// Where the well-formed UTF-8 at the start of [p, end) stops: `end`, or the first byte of what is not a
// whole sequence. ASCII, the bulk of a playlist, is passed eight bytes at a time.
const unsigned char *wellFormedEnd(const unsigned char *p, const unsigned char *end)
{
    while (p < end) {
        if (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, sizeof word);
            if ((word & 0x8080808080808080ull) == 0) {
                p += 8;
                continue;
            }
        }
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const qsizetype length = json_string::utf8SequenceLength(p, end);
        if (length == 0)
            return p;
        p += length;
    }
    return p;
}

} // namespace

QByteArray repairedUtf8(QByteArrayView bytes)
{
    Utf8Repair repair;
    QByteArray text = repair.next(bytes);
    return text.append(repair.finish());
}

QByteArray Utf8Repair::next(QByteArrayView piece)
{
    QByteArray out;
    out.reserve(m_waiting.size() + piece.size() + piece.size() / 16);
    if (!m_waiting.isEmpty()) {
        // The cut sequence with as much of this piece as it can take; what it does not use is read below.
        const qsizetype taken = std::min<qsizetype>(3, piece.size());
        const QByteArray joined = std::exchange(m_waiting, {}).append(piece.first(taken));
        const auto *p = reinterpret_cast<const unsigned char *>(joined.constData());
        const auto *end = p + joined.size();
        const qsizetype length = json_string::utf8SequenceLength(p, end);
        const qsizetype fromPiece = joined.size() - taken;
        if (length > 0) {
            out.append(joined.first(length));
            piece = piece.sliced(length - fromPiece);
        } else if (beginsSequence(p, end) && taken == piece.size()) {
            m_waiting = joined; // still cut: the piece was shorter than the rest of the sequence
            return out;
        } else {
            // Not a sequence after all: its bytes are read one by one, as the whole text would be.
            append(out, QByteArrayView(joined).first(fromPiece), true);
        }
    }
    append(out, piece, false);
    return out;
}

QByteArray Utf8Repair::finish()
{
    QByteArray out;
    append(out, std::exchange(m_waiting, {}), true);
    return out;
}

void Utf8Repair::append(QByteArray &out, QByteArrayView bytes, bool last)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    const unsigned char *run = p; // the well-formed text not yet appended starts here
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        if (const qsizetype length = json_string::utf8SequenceLength(p, end)) {
            p += length;
            continue;
        }
        out.append(reinterpret_cast<const char *>(run), p - run);
        if (!last && beginsSequence(p, end)) {
            m_waiting = QByteArray(reinterpret_cast<const char *>(p), end - p);
            return;
        }
        m_repaired = true;
        appendCodePoint(out, *p < 0xA0 ? kWindows1252High[*p - 0x80] : char16_t(*p));
        run = ++p;
    }
    out.append(reinterpret_cast<const char *>(run), p - run);
}

void Utf8RepairingReader::startRepairing()
{
    m_repairing = true;
    // A held sequence start waits in the repair for the rest of it, as it would have there from the start.
    if (!m_held.isEmpty())
        m_text = m_repair.next(std::exchange(m_held, {}));
    m_at = 0;
}

qsizetype Utf8RepairingReader::read(char *into, qsizetype capacity)
{
    // A buffer too small for a held sequence and a new byte is served from the repairing reader's own.
    if (!m_repairing && capacity <= 8)
        startRepairing();
    if (m_repairing)
        return readRepairing(into, capacity);
    for (;;) {
        const qsizetype held = m_held.size();
        std::memcpy(into, m_held.constData(), size_t(held));
        const qsizetype n = m_source(into + held, capacity - held);
        if (n < 0)
            return -1;
        if (n == 0) {
            if (held == 0)
                return 0;
            // The text ends inside a sequence: its bytes are read as Windows-1252.
            startRepairing();
            return readRepairing(into, capacity);
        }
        const auto *start = reinterpret_cast<const unsigned char *>(into);
        const auto *end = start + held + n;
        const unsigned char *stop = wellFormedEnd(start, end);
        m_held.clear();
        if (stop == end)
            return held + n;
        if (end - stop < 4 && beginsSequence(stop, end)) {
            m_held = QByteArray(reinterpret_cast<const char *>(stop), end - stop);
            if (stop == start)
                continue; // nothing whole yet: read on
            return stop - start;
        }
        // A byte that is not UTF-8: from it on, the text is repaired.
        m_repairing = true;
        m_text = m_repair.next(QByteArrayView(reinterpret_cast<const char *>(stop), end - stop));
        m_at = 0;
        if (stop > start)
            return stop - start;
        return readRepairing(into, capacity);
    }
}

qsizetype Utf8RepairingReader::readRepairing(char *into, qsizetype capacity)
{
    while (m_at == m_text.size()) {
        if (m_ended)
            return 0;
        m_raw.resize(std::max<qsizetype>(capacity, 4));
        const qsizetype n = m_source(m_raw.data(), m_raw.size());
        if (n < 0)
            return -1;
        m_ended = n == 0;
        m_text = m_ended ? m_repair.finish() : m_repair.next(QByteArrayView(m_raw.constData(), n));
        m_at = 0;
    }
    const qsizetype n = std::min(capacity, m_text.size() - m_at);
    std::memcpy(into, m_text.constData() + m_at, size_t(n));
    m_at += n;
    return n;
}
