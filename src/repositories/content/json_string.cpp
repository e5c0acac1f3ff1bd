#include "repositories/content/json_string.h"

#include <cstring>

namespace json_string {
namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The four hex digits at `p` (at least four bytes before `end`), or -1.
int hex4(const char *p, const char *end)
{
    if (end - p < 4)
        return -1;
    int value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexValue(p[i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

char *writeUtf8(char *out, char32_t c)
{
    if (c < 0x80) {
        *out++ = char(c);
    } else if (c < 0x800) {
        *out++ = char(0xC0 | (c >> 6));
        *out++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = char(0xE0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    } else {
        *out++ = char(0xF0 | (c >> 18));
        *out++ = char(0x80 | ((c >> 12) & 0x3F));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
    return out;
}

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

qsizetype utf8SequenceLength(const unsigned char *p, const unsigned char *end)
{
    const unsigned char b = p[0];
    auto continuation = [&](qsizetype i) { return p + i < end && (p[i] & 0xC0) == 0x80; };
    if (b >= 0xC2 && b <= 0xDF)
        return continuation(1) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        if (!continuation(1) || !continuation(2))
            return 0;
        if ((b == 0xE0 && p[1] < 0xA0) || (b == 0xED && p[1] >= 0xA0)) // overlong, surrogate
            return 0;
        return 3;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3))
            return 0;
        if ((b == 0xF0 && p[1] < 0x90) || (b == 0xF4 && p[1] >= 0x90)) // overlong, past U+10FFFF
            return 0;
        return 4;
    }
    return 0;
}

namespace {

// Where the run of text at `p` that a JSON string holds as it is (no quote, backslash or control character)
// ends; nullptr when the run holds bytes that are not UTF-8.
const char *plainRunEnd(const char *p, const char *end)
{
    while (p < end && *p != '"' && *p != '\\' && static_cast<unsigned char>(*p) >= 0x20) {
        if (static_cast<unsigned char>(*p) < 0x80) {
            ++p;
            continue;
        }
        const qsizetype n = utf8SequenceLength(reinterpret_cast<const unsigned char *>(p),
                                               reinterpret_cast<const unsigned char *>(end));
        if (n == 0)
            return nullptr;
        p += n;
    }
    return p;
}

} // namespace

bool isUtf8(QByteArrayView utf8)
{
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *end = p + utf8.size();
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const qsizetype n = utf8SequenceLength(p, end);
        if (n == 0)
            return false;
        p += n;
    }
    return true;
}

namespace {

// Writes the text of the JSON string in [p, end) to `out` and returns its length, or -1 when it is not one.
// Every escape is longer than what it stands for, so `out` may be `p` itself.
qsizetype decodeInto(const char *p, const char *end, char *out)
{
    while (p < end && isJsonSpace(*p))
        ++p;
    while (end > p && isJsonSpace(end[-1]))
        --end;
    if (end - p < 2 || *p != '"' || end[-1] != '"')
        return -1;
    ++p;
    --end; // the closing quote: any quote before it that no backslash escapes makes this more than one value

    char *const outStart = out;
    while (p < end) {
        // Runs of plain text are copied whole.
        const char *run = p;
        p = plainRunEnd(p, end);
        if (!p)
            return -1;
        if (out != run)
            std::memmove(out, run, size_t(p - run));
        out += p - run;
        if (p == end)
            break;
        if (*p != '\\' || end - p < 2)
            return -1; // a bare quote or control character
        const char escape = p[1];
        p += 2;
        switch (escape) {
        case '"': *out++ = '"'; break;
        case '\\': *out++ = '\\'; break;
        case '/': *out++ = '/'; break;
        case 'b': *out++ = '\b'; break;
        case 'f': *out++ = '\f'; break;
        case 'n': *out++ = '\n'; break;
        case 'r': *out++ = '\r'; break;
        case 't': *out++ = '\t'; break;
        case 'u': {
            const int unit = hex4(p, end);
            if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF))
                return -1;
            p += 4;
            char32_t c = char32_t(unit);
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                const int low = end - p >= 6 && p[0] == '\\' && p[1] == 'u' ? hex4(p + 2, end) : -1;
                if (low < 0xDC00 || low > 0xDFFF)
                    return -1;
                p += 6;
                c = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
            }
            out = writeUtf8(out, c);
            break;
        }
        default:
            return -1;
        }
    }
    return out - outStart;
}

} // namespace

std::optional<QByteArray> decode(QByteArrayView json)
{
    QByteArray out(json.size(), Qt::Uninitialized);
    const qsizetype size = decodeInto(json.data(), json.data() + json.size(), out.data());
    if (size < 0)
        return std::nullopt;
    out.truncate(size);
    return out;
}

std::optional<QByteArray> decodeInPlace(QByteArray json)
{
    char *data = json.data(); // detaches when shared
    const qsizetype size = decodeInto(data, data + json.size(), data);
    if (size < 0)
        return std::nullopt;
    json.truncate(size);
    return json;
}

std::optional<QByteArray> encode(QByteArrayView utf8)
{
    static constexpr char kHex[] = "0123456789abcdef";
    const char *p = utf8.data();
    const char *const end = p + utf8.size();
    QByteArray out;
    // Playlists escape little beyond their line ends.
    out.reserve(utf8.size() + utf8.size() / 16 + 2);
    out.append('"');
    while (p < end) {
        const char *run = p;
        p = plainRunEnd(p, end);
        if (!p)
            return std::nullopt;
        out.append(run, p - run);
        if (p == end)
            break;
        const unsigned char c = static_cast<unsigned char>(*p++);
        out.append('\\');
        switch (c) {
        case '"': out.append('"'); break;
        case '\\': out.append('\\'); break;
        case '\b': out.append('b'); break;
        case '\f': out.append('f'); break;
        case '\n': out.append('n'); break;
        case '\r': out.append('r'); break;
        case '\t': out.append('t'); break;
        default:
            out.append("u00", 3);
            out.append(kHex[c >> 4]);
            out.append(kHex[c & 0xF]);
        }
    }
    out.append('"');
    return out;
}

} // namespace json_string
