/*
 * Tokenises XML pieces as they come, calling the handler for elements and text. feed() scans whole
 * tokens straight from the caller's piece, or from m_held when an earlier piece left an unfinished
 * token, with the new bytes appended to it. scan() picks characters(), endTag(), markup() or
 * startTag() by the bytes at "<"; each consumes its token and moves `at`, returns NeedMore leaving
 * `at` at the token's start so the rest is held, or fails with a message whose line is counted
 * from m_base. Open element names live in m_open; closing the root sets m_finished, and later
 * input is ignored.
 */
#include "xml_byte_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// An unfinished tag, comment or section is held whole until its end arrives; one this long is refused.
constexpr qsizetype kMaxHeld = 8 << 20;
// Checked in startTag before an element is opened, so at most 256 elements are open at once.
constexpr std::size_t kMaxDepth = 256;

constexpr std::array<unsigned char, 256> kinds()
{
    // 1: may start a name; 2: may continue one. Bytes of multi-byte UTF-8 characters count as letters.
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c) {
        // Bytes from 0x80 up count as letters without any check of which character they form.
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
        const bool more = letter || (c >= '0' && c <= '9') || c == '-' || c == '.';
        table[c] = (letter ? 1 : 0) | (more ? 2 : 0);
    }
    return table;
}
constexpr std::array<unsigned char, 256> kKinds = kinds();

bool startsName(char c) { return kKinds[uchar(c)] & 1; }
bool continuesName(char c) { return kKinds[uchar(c)] & 2; }
bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
// A reference starts with "#" (a character number) or a name's first byte.
bool beginsReference(char c) { return c == '#' || startsName(c); }
// Whether the bytes after an "&" at the end of a piece may still become a reference once the rest comes;
// a decoded reference is looked for within 12 bytes.
bool mayGrowIntoReference(QByteArrayView after)
{
    if (after.isEmpty())
        return true;
    // decode() looks for ";" within 12 bytes from "&", so at most 10 bytes between them: with 11
    // or more after the "&" and no ";" it can only fail, and the text is decoded now to say so.
    if (after.size() >= 11 || !beginsReference(after[0]))
        return false;
    // Any other byte, such as a space, means a bare "&" or a broken reference, neither of which
    // more input can change.
    return std::all_of(after.begin() + 1, after.end(), [](char c) { return continuesName(c) || c == '#'; });
}

const char *find(const char *from, const char *end, QByteArrayView what)
{
    const qsizetype at = QByteArrayView(from, end - from).indexOf(what);
    return at < 0 ? nullptr : from + at;
}

// Writes the code point as 1 to 4 UTF-8 bytes; 0xE9 becomes 0xC3 0xA9. referenced() hands over
// only allowed code points, so no surrogate reaches here.
void appendUtf8(std::string &out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// The character a reference names, or 0 for none XML allows.
char32_t referenced(QByteArrayView name)
{
    if (name == "amp")
        return '&';
    if (name == "lt")
        return '<';
    if (name == "gt")
        return '>';
    if (name == "quot")
        return '"';
    if (name == "apos")
        return '\'';
    if (name.size() < 2 || name[0] != '#')
        return 0;
    // Only a lowercase "x" marks hex; in "#X41" the "X" fails as a decimal digit. "#x41" and "#65"
    // both give 65.
    const bool hex = name[1] == 'x';
    const QByteArrayView digits = name.sliced(hex ? 2 : 1);
    // Eight digits at most keep the value within char32_t even in hex; larger values are then
    // refused by the range check below.
    if (digits.isEmpty() || digits.size() > 8)
        return 0;
    char32_t code = 0;
    for (const char c : digits) {
        int value = -1;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        if (value < 0)
            return 0;
        code = code * (hex ? 16 : 10) + char32_t(value);
    }
    // XML's allowed characters; "#0", surrogates and 0xFFFE or 0xFFFF give 0, which decode()
    // reports as an unknown reference.
    const bool allowed = code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
                         (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
    return allowed ? code : 0;
}

} // namespace

XmlByteReader::XmlByteReader(Handler &handler) : m_handler(handler)
{
    m_open.reserve(16);
}

bool XmlByteReader::fail(const QString &why, const char *where)
{
    if (m_error.isEmpty()) {
        m_error = why;
        // Lines let go so far, plus the line breaks between the scanned bytes' start and the
        // failing byte; with no position the line is where the scan began.
        m_errorLine = m_linesBefore + 1 + (m_base && where ? std::count(m_base, where, '\n') : 0);
    }
    return false;
}

void XmlByteReader::raiseError(const QString &error)
{
    // Called from a handler callback, m_tokenAt points at the tag being reported, so the error
    // takes the tag's line.
    fail(error, m_tokenAt);
}

qint64 XmlByteReader::lineNumber() const
{
    if (!m_error.isEmpty())
        return m_errorLine;
    // Held bytes are not yet counted in m_linesBefore, so their line breaks are added here.
    return m_linesBefore + 1 + std::count(m_held.cbegin(), m_held.cend(), '\n');
}

bool XmlByteReader::feed(QByteArrayView bytes)
{
    if (!m_error.isEmpty())
        return false;
    // Once the root is closed, anything after it is neither read nor checked.
    if (m_finished || bytes.isEmpty())
        return true;
    // Whole tokens are read straight from the piece; only an unfinished one is copied and held.
    const bool holding = !m_held.isEmpty();
    // The unfinished token and the new bytes must be one run for the token to be scanned whole.
    if (holding)
        m_held.append(bytes.data(), bytes.size());
    const char *begin = holding ? m_held.constData() : bytes.data();
    const char *end = begin + (holding ? m_held.size() : bytes.size());
    m_base = begin;
    const char *at = begin;
    const Step step = scan(at, end);
    // fail() has already set the line; the pointers are cleared since they point into bytes that
    // do not outlive this call.
    if (step == Step::Failed) {
        m_base = m_tokenAt = nullptr;
        return false;
    }
    // Only consumed bytes are counted, so a held token's line breaks are counted once, when it is
    // finally read.
    m_linesBefore += std::count(begin, at, '\n');
    m_base = m_tokenAt = nullptr;
    if (m_finished || at == end) {
        m_held.resize(0);
        return true;
    }
    // An unclosed comment, for one, keeps growing the held bytes until this refuses them.
    if (end - at > kMaxHeld) {
        m_error = QStringLiteral("a piece of markup is longer than %1 MiB").arg(kMaxHeld >> 20);
        m_errorLine = m_linesBefore + 1;
        return false;
    }
    // The caller's bytes are gone after this call, so an unfinished token in them must be copied.
    if (holding)
        m_held.remove(0, at - begin);
    else
        m_held = QByteArray(at, end - at);
    return true;
}

XmlByteReader::Step XmlByteReader::scan(const char *&at, const char *end)
{
    while (at < end && !m_finished) {
        Step step;
        if (*at != '<') {
            step = characters(at, end);
        } else if (end - at < 2) {
            return Step::NeedMore;
        } else if (at[1] == '/') {
            step = endTag(at, end);
        } else if (at[1] == '!' || at[1] == '?') {
            step = markup(at, end);
        } else {
            step = startTag(at, end);
        }
        if (step != Step::Done)
            return step;
    }
    return Step::Done;
}

XmlByteReader::Step XmlByteReader::characters(const char *&at, const char *end)
{
    const char *lt = static_cast<const char *>(std::memchr(at, '<', size_t(end - at)));
    const char *stop = lt ? lt : end;
    // Outside the root only white space may stand; the message tells the two places apart.
    if (m_open.empty()) {
        for (const char *p = at; p < stop; ++p) {
            if (!isSpace(*p)) {
                fail(m_sawRoot ? QStringLiteral("text after the root element")
                               : QStringLiteral("text before the root element"),
                     p);
                return Step::Failed;
            }
        }
        at = stop;
        return Step::Done;
    }
    // Unwanted text is skipped without decoding, so its references go unchecked.
    if (!m_handler.wantsText()) {
        at = stop;
        return Step::Done;
    }
    QByteArrayView raw(at, stop - at);
    // Only a run that reaches the piece's end can be cut. For a piece ending "Tom &am", "Tom " is
    // decoded now and "&am" is held, returning NeedMore; the next piece "p;<" makes it "&amp;<".
    if (!lt) {
        // The piece may end inside a reference or between "\r" and "\n": those bytes wait for the rest.
        const qsizetype amp = raw.lastIndexOf('&');
        if (amp >= 0 && raw.indexOf(';', amp) < 0 && mayGrowIntoReference(raw.sliced(amp + 1)))
            raw.truncate(amp);
        // A "\r" is held since a "\n" may follow, and the pair must become one line end.
        if (raw.endsWith('\r'))
            raw.chop(1);
    }
    if (!decode(raw, m_decodedText, false)) {
        // At the reference itself: where the run of text began depends on how the input was cut.
        fail(QStringLiteral("an unknown or malformed reference"), m_badReference);
        return Step::Failed;
    }
    // Text cut down to nothing, or held back whole, gives no call.
    if (!m_decodedText.empty())
        m_handler.text(QByteArrayView(m_decodedText.data(), qsizetype(m_decodedText.size())));
    at += raw.size();
    // NeedMore when bytes were held back, so feed() keeps them.
    return lt || at == end ? Step::Done : Step::NeedMore;
}

// Clears `out`, then copies plain runs and rewrites references, line ends and, in attribute
// values, tabs and newlines.
bool XmlByteReader::decode(QByteArrayView raw, std::string &out, bool attribute)
{
    out.clear();
    const char *p = raw.data();
    const char *const e = p + raw.size();
    while (p < e) {
        const char *run = p;
        while (p < e && *p != '&' && *p != '\r' && !(attribute && (*p == '\n' || *p == '\t')))
            ++p;
        out.append(run, size_t(p - run));
        if (p == e)
            break;
        if (*p == '&' && (p + 1 == e || !beginsReference(p[1]))) {
            // A bare "&" ("Tom & Jerry"), which careless guides write: it cannot be read as anything else.
            out += '&';
            ++p;
        } else if (*p == '&') {
            // Twelve bytes cover the longest reference decode accepts, such as "&#x0010FFFF;".
            // m_badReference is set before either failure so the error names this "&".
            const char *semi = static_cast<const char *>(std::memchr(p, ';', size_t(std::min<qsizetype>(e - p, 12))));
            m_badReference = p;
            if (!semi)
                return false;
            const char32_t code = referenced(QByteArrayView(p + 1, semi - p - 1));
            if (!code)
                return false;
            appendUtf8(out, code);
            p = semi + 1;
        } else if (*p == '\r') {
            // Line ends are "\n" whatever the file used; in attribute values they are spaces.
            out += attribute ? ' ' : '\n';
            // A "\r\n" pair and a lone "\r" are each one line end.
            p += (p + 1 < e && p[1] == '\n') ? 2 : 1;
        } else {
            // Only a newline or tab inside an attribute value reaches here, and becomes a space.
            out += ' ';
            ++p;
        }
    }
    return true;
}

// The whole tag is parsed before the handler hears of it; a NeedMore leaves `at` at the "<", and
// the tag is parsed again from its start once more bytes come.
XmlByteReader::Step XmlByteReader::startTag(const char *&at, const char *end)
{
    const char *p = at + 1;
    // scan() made sure at least two bytes are here, so at + 1 exists.
    if (!startsName(*p)) {
        fail(QStringLiteral("a tag without a proper name"), at);
        return Step::Failed;
    }
    const char *nameBegin = p;
    while (p < end && continuesName(*p))
        ++p;
    if (p == end)
        return Step::NeedMore;
    const QByteArrayView name(nameBegin, p - nameBegin);
    m_attributes.clear();
    std::size_t decodedUsed = 0;
    bool selfClosing = false;
    for (;;) {
        // An attribute must follow white space: in <a x="1"y="2"> the "y" is refused.
        const char *beforeSpace = p;
        while (p < end && isSpace(*p))
            ++p;
        if (p == end)
            return Step::NeedMore;
        if (*p == '>') {
            ++p;
            break;
        }
        if (*p == '/') {
            if (p + 1 == end)
                return Step::NeedMore;
            if (p[1] != '>') {
                fail(QStringLiteral("\"/\" inside a tag"), p);
                return Step::Failed;
            }
            p += 2;
            selfClosing = true;
            break;
        }
        if (p == beforeSpace || !startsName(*p)) {
            fail(QStringLiteral("a malformed attribute in <%1>").arg(QString::fromUtf8(name)), p);
            return Step::Failed;
        }
        const char *attributeBegin = p;
        while (p < end && continuesName(*p))
            ++p;
        const QByteArrayView attributeName(attributeBegin, p - attributeBegin);
        while (p < end && isSpace(*p))
            ++p;
        // The byte after the "=" must be present too before the tag can go on.
        if (p + 1 >= end)
            return Step::NeedMore;
        if (*p != '=') {
            fail(QStringLiteral("an attribute without a value in <%1>").arg(QString::fromUtf8(name)), p);
            return Step::Failed;
        }
        ++p;
        while (p < end && isSpace(*p))
            ++p;
        if (p == end)
            return Step::NeedMore;
        const char quote = *p;
        if (quote != '"' && quote != '\'') {
            fail(QStringLiteral("an attribute value without quotes in <%1>").arg(QString::fromUtf8(name)), p);
            return Step::Failed;
        }
        const char *valueBegin = p + 1;
        // The value ends at the same kind of quote it opened with; the other kind may stand
        // inside.
        const char *valueEnd = static_cast<const char *>(std::memchr(valueBegin, quote, size_t(end - valueBegin)));
        if (!valueEnd)
            return Step::NeedMore;
        QByteArrayView value(valueBegin, valueEnd - valueBegin);
        if (value.contains('<')) {
            fail(QStringLiteral("\"<\" in an attribute value"), valueBegin);
            return Step::Failed;
        }
        // A value with no reference, line end or tab is handed over as a view into the input,
        // without a copy.
        bool plain = true;
        for (const char c : value) {
            if (c == '&' || c == '\r' || c == '\n' || c == '\t') {
                plain = false;
                break;
            }
        }
        if (!plain) {
            // Decoded values live in strings kept for the tag; earlier views stay valid as more are added,
            // since the vector is never resized while one tag is read.
            if (decodedUsed == m_decodedValues.size()) {
                // At most 64 values per tag may need decoding; plain values take no slot.
                if (m_decodedValues.size() == 64) {
                    fail(QStringLiteral("too many attributes in <%1>").arg(QString::fromUtf8(name)), p);
                    return Step::Failed;
                }
                if (m_decodedValues.empty())
                    m_decodedValues.resize(64);
            }
            std::string &decoded = m_decodedValues[decodedUsed++];
            if (!decode(value, decoded, true)) {
                fail(QStringLiteral("an unknown or malformed reference"), valueBegin);
                return Step::Failed;
            }
            value = QByteArrayView(decoded.data(), qsizetype(decoded.size()));
        }
        // Names are compared as bytes, so "a:x" and "b:x" are two attributes.
        for (const Attribute &earlier : m_attributes) {
            if (earlier.name == attributeName) {
                fail(QStringLiteral("an attribute given twice in <%1>").arg(QString::fromUtf8(name)), p);
                return Step::Failed;
            }
        }
        m_attributes.push_back({attributeName, value});
        p = valueEnd + 1;
    }
    // Checked only once the tag is whole, so the failure points at a complete tag.
    if (m_open.size() >= kMaxDepth) {
        fail(QStringLiteral("elements nested too deep"), at);
        return Step::Failed;
    }
    m_sawRoot = true;
    // If the handler raises an error from startElement, it is reported at this tag's line.
    m_tokenAt = at;
    m_handler.startElement(name, m_attributes);
    // A handler error stops the reading before the element is opened.
    if (!m_error.isEmpty())
        return Step::Failed;
    // A self-closing tag gives both events; as the root, "<tv/>" alone completes the document.
    if (selfClosing) {
        m_handler.endElement(name);
        if (m_open.empty())
            m_finished = true;
    } else {
        // The name is copied, since the view points into bytes that may be dropped before the end
        // tag comes.
        m_open.emplace_back(name.data(), size_t(name.size()));
    }
    at = p;
    return m_error.isEmpty() ? Step::Done : Step::Failed;
}

XmlByteReader::Step XmlByteReader::endTag(const char *&at, const char *end)
{
    // Past "</"; the name may be empty here and is refused below.
    const char *p = at + 2;
    const char *nameBegin = p;
    while (p < end && continuesName(*p))
        ++p;
    const QByteArrayView name(nameBegin, p - nameBegin);
    while (p < end && isSpace(*p))
        ++p;
    if (p == end)
        return Step::NeedMore;
    // Refuses "</>" and anything but white space between the name and ">".
    if (*p != '>' || name.isEmpty()) {
        fail(QStringLiteral("a malformed end tag"), at);
        return Step::Failed;
    }
    if (m_open.empty()) {
        fail(QStringLiteral("</%1> closes nothing").arg(QString::fromUtf8(name)), at);
        return Step::Failed;
    }
    // Only the innermost open element may close: in <a><b></a> the error is "</a> closes <b>".
    if (QByteArrayView(m_open.back().data(), qsizetype(m_open.back().size())) != name) {
        fail(QStringLiteral("</%1> closes <%2>").arg(QString::fromUtf8(name), QString::fromStdString(m_open.back())),
             at);
        return Step::Failed;
    }
    m_tokenAt = at;
    m_handler.endElement(name);
    // Popped after the handler runs, so during endElement the element still counts as open.
    m_open.pop_back();
    if (m_open.empty())
        m_finished = true;
    at = p + 1;
    return m_error.isEmpty() ? Step::Done : Step::Failed;
}

XmlByteReader::Step XmlByteReader::markup(const char *&at, const char *end)
{
    const QByteArrayView rest(at, end - at);
    // Processing instructions, the XML declaration among them, are skipped without looking inside.
    if (at[1] == '?') {
        const char *close = find(at + 2, end, "?>");
        if (!close)
            return Step::NeedMore;
        at = close + 2;
        return Step::Done;
    }
    // A comment is skipped whole; what it contains is not checked.
    if (rest.startsWith("<!--")) {
        const char *close = find(at + 4, end, "-->");
        if (!close)
            return Step::NeedMore;
        at = close + 3;
        return Step::Done;
    }
    if (rest.startsWith("<![CDATA[")) {
        if (m_open.empty()) {
            fail(QStringLiteral("a CDATA section outside the root element"), at);
            return Step::Failed;
        }
        const char *close = find(at + 9, end, "]]>");
        if (!close)
            return Step::NeedMore;
        // CDATA goes to the handler as it stands, with no reference or line-end rewriting, and an
        // empty section gives no call.
        if (m_handler.wantsText() && close > at + 9)
            m_handler.text(QByteArrayView(at + 9, close - (at + 9)));
        at = close + 3;
        return Step::Done;
    }
    if (rest.startsWith("<!DOCTYPE")) {
        if (m_sawRoot) {
            fail(QStringLiteral("a DOCTYPE inside the document"), at);
            return Step::Failed;
        }
        // Passed over whole, its internal subset too; quoted text may hold any bracket.
        bool inSubset = false;
        // Quoted text is skipped whole, "[" and "]" mark the internal subset, and the first ">"
        // outside it ends the DOCTYPE.
        for (const char *p = at + 9; p < end; ++p) {
            if (inSubset && *p == '<') {
                // Comments and processing instructions in the subset may hold quotes and brackets of any kind.
                if (end - p < 4)
                    return Step::NeedMore;
                const bool comment = QByteArrayView(p, 4) == "<!--";
                if (comment || p[1] == '?') {
                    const char *close = comment ? find(p + 4, end, "-->") : find(p + 2, end, "?>");
                    if (!close)
                        return Step::NeedMore;
                    // Lands on the last byte before the close's ">", for the loop's ++p to step
                    // onto it, and past it on the next round.
                    p = close + (comment ? 2 : 1);
                    continue;
                }
            }
            if (*p == '"' || *p == '\'') {
                const char *close = static_cast<const char *>(std::memchr(p + 1, *p, size_t(end - p - 1)));
                if (!close)
                    return Step::NeedMore;
                p = close;
            } else if (*p == '[') {
                inSubset = true;
            } else if (*p == ']') {
                inSubset = false;
            } else if (*p == '>' && !inSubset) {
                at = p + 1;
                return Step::Done;
            }
        }
        // The piece ended inside the DOCTYPE; all of it is held and scanned again from
        // "<!DOCTYPE".
        return Step::NeedMore;
    }
    for (const QByteArrayView known : {QByteArrayView("<!--"), QByteArrayView("<![CDATA["), QByteArrayView("<!DOCTYPE")}) {
        // A piece ending in "<!-" or "<![CD" may still become a known token.
        if (rest.size() < known.size() && known.startsWith(rest))
            return Step::NeedMore;
    }
    // Any other "<!", such as an entity declaration outside a DOCTYPE, is refused.
    fail(QStringLiteral("unknown markup after \"<!\""), at);
    return Step::Failed;
}
