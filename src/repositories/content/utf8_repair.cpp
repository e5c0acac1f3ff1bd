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

qsizetype Utf8RepairingReader::read(char *into, qsizetype capacity)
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
