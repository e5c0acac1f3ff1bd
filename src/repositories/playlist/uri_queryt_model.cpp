/*
 * Splits an encoded query text into decoded key/value pairs, keeping the first value given for
 * each key.
 */
#include "repositories/playlist/uri_queryt_model.h"

#include <QUrl>

#include <algorithm>

namespace {

QString decoded(QString component)
{
    // Plus becomes a space before percent-decoding, so an encoded %2B still decodes to a literal
    // plus.
    component.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(component.toUtf8());
}

} // namespace

QList<UriQuerytModel> UriQuerytModel::fromQuery(const QString &encodedQuery)
{
    QList<UriQuerytModel> parameters;
    for (const QString &pair : encodedQuery.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        const QString key = decoded(equals < 0 ? pair : pair.left(equals));
        // A pair with no '=' gives its key an empty value, e.g. "a&a=1" gives a with "" and drops
        // the later a=1.
        const QString value = equals < 0 ? QString() : decoded(pair.mid(equals + 1));
        const bool seen = std::any_of(parameters.cbegin(), parameters.cend(),
                                      [&key](const UriQuerytModel &p) { return p.key == key; });
        if (!seen)
            parameters.append({key, value});
    }
    return parameters;
}
