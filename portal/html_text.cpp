/*
 * Escapes text for HTML by replacing &, <, >, the double quote and the single quote with entities,
 * one character at a time.
 */
#include "html_text.h"

namespace html_text {

QString escape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // Each QChar is one UTF-16 unit, so surrogate pairs never match a case and pass through
    // unchanged.
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#39;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace html_text
