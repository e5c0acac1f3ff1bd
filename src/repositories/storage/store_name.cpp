/*
 * Turns a store name into a base name that is safe to use for a file: the name is lower-cased,
 * ASCII letters, digits, '-' and '_' are kept, and every other UTF-8 byte becomes '%' followed by
 * two lower-case hex digits. For example, "My Box" becomes "my%20box".
 */
#include "repositories/storage/store_name.h"

namespace store_name {

QString fileBaseName(const QString &name)
{
    static const char hex[] = "0123456789abcdef";
    const QByteArray utf8 = name.toLower().toUtf8();
    QString out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' ||
                           u == '_';
        if (plain) {
            out.append(QChar(u));
        } else {
            out.append(QLatin1Char('%'));
            out.append(QLatin1Char(hex[u >> 4]));
            out.append(QLatin1Char(hex[u & 0xf]));
        }
    }
    return out;
}

} // namespace store_name
