#include "repositories/content/utf8_repair.h"

#include "repositories/content/json_string.h"

#include <array>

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

} // namespace

QByteArray repairedUtf8(QByteArrayView bytes)
{
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 16);
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        if (const qsizetype length = *p < 0x80 ? 1 : json_string::utf8SequenceLength(p, end)) {
            out.append(reinterpret_cast<const char *>(p), length);
            p += length;
            continue;
        }
        appendCodePoint(out, *p < 0xA0 ? kWindows1252High[*p - 0x80] : char16_t(*p));
        ++p;
    }
    return out;
}
