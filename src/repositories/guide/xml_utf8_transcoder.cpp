#include "xml_utf8_transcoder.h"

namespace {

// The XML declaration is looked for this far in; a document without one within it is UTF-8.
constexpr qsizetype kMaxDeclaration = 4096;

} // namespace

XmlUtf8Transcoder::XmlUtf8Transcoder(Sink sink) : m_sink(std::move(sink)) {}

bool XmlUtf8Transcoder::feed(QByteArrayView bytes)
{
    if (!m_error.isEmpty())
        return false;
    if (m_decided)
        return pass(bytes);
    m_head.append(bytes.data(), bytes.size());
    return decide(false);
}

bool XmlUtf8Transcoder::finish()
{
    if (!m_error.isEmpty())
        return false;
    if (!m_decided && !decide(true))
        return false;
    if (m_highSurrogate.isNull())
        return true;
    const QString last(m_highSurrogate);
    m_highSurrogate = QChar();
    return m_sink(last.toUtf8());
}

bool XmlUtf8Transcoder::decide(bool atEnd)
{
    const QByteArrayView head(m_head);
    qsizetype skip = 0;
    if (head.size() < 4 && !atEnd)
        return true;
    // Four bytes of "<?xml" are not yet a declaration: deciding on them would read any document whose first
    // piece is that short as UTF-8, whatever it declares.
    if (!atEnd && QByteArrayView("<?xml").startsWith(head))
        return true;
    if (head.startsWith("\xEF\xBB\xBF")) {
        skip = 3;
    } else if (head.startsWith("\xFF\xFE")) {
        m_decoder.emplace(QStringDecoder::Utf16LE);
    } else if (head.startsWith("\xFE\xFF")) {
        m_decoder.emplace(QStringDecoder::Utf16BE);
    } else if (head.startsWith("<?xml")) {
        const qsizetype close = head.indexOf("?>");
        if (close < 0 && !atEnd && head.size() < kMaxDeclaration)
            return true;
        const QByteArrayView declaration = head.first(close < 0 ? head.size() : close);
        const qsizetype key = declaration.indexOf("encoding");
        if (key >= 0) {
            qsizetype i = key + 8;
            while (i < declaration.size() && (declaration[i] == ' ' || declaration[i] == '=' ||
                                              declaration[i] == '\t' || declaration[i] == '\n' || declaration[i] == '\r'))
                ++i;
            if (i < declaration.size() && (declaration[i] == '"' || declaration[i] == '\'')) {
                const qsizetype end = declaration.indexOf(declaration[i], i + 1);
                const QByteArray name = declaration.sliced(i + 1, (end < 0 ? declaration.size() : end) - i - 1)
                                            .toByteArray()
                                            .toLower();
                if (name != "utf-8" && name != "utf8" && name != "us-ascii" && name != "ascii") {
                    m_decoder.emplace(name.constData());
                    if (!m_decoder->isValid()) {
                        m_error = QStringLiteral("the guide's encoding \"%1\" is not known")
                                      .arg(QString::fromLatin1(name.left(40)));
                        return false;
                    }
                }
            }
        }
    }
    m_decided = true;
    const QByteArray head2 = m_head.sliced(skip);
    m_head.clear();
    return pass(head2);
}

bool XmlUtf8Transcoder::pass(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return true;
    if (!m_decoder)
        return m_sink(bytes);
    QString text = m_decoder->decode(bytes);
    // A pair of surrogates cut between pieces is joined before it is encoded, or each half would become "?".
    if (!m_highSurrogate.isNull()) {
        text.prepend(m_highSurrogate);
        m_highSurrogate = QChar();
    }
    if (!text.isEmpty() && text.back().isHighSurrogate()) {
        m_highSurrogate = text.back();
        text.chop(1);
    }
    return text.isEmpty() || m_sink(text.toUtf8());
}
