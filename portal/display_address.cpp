/*
 * Makes an address fit to show by putting "***" in place of a password in "user:password@" and of
 * every query or fragment value, keeping names and separators.
 */
#include "display_address.h"

#include <QRegularExpression>

QString displayAddress(const QString &address)
{
    static const QRegularExpression queryStart(QStringLiteral("[?#]"));
    static const QRegularExpression queryItem(QStringLiteral("([?#&;])([^?#&;]*)"));
    const QString mask = QStringLiteral("***");

    const qsizetype split = address.indexOf(queryStart);
    QString shown = split < 0 ? address : address.left(split);

    // "user:password@" in the authority, which ends at the first "/" after the scheme.
    const qsizetype schemeEnd = shown.indexOf(QLatin1String("://"));
    const qsizetype authorityStart = schemeEnd < 0 ? 0 : schemeEnd + 3;
    qsizetype authorityEnd = shown.indexOf(QLatin1Char('/'), authorityStart);
    if (authorityEnd < 0)
        authorityEnd = shown.size();
    if (authorityEnd > authorityStart) {
        const qsizetype at = shown.lastIndexOf(QLatin1Char('@'), authorityEnd - 1);
        const qsizetype colon = shown.indexOf(QLatin1Char(':'), authorityStart);
        if (at >= authorityStart && colon >= 0 && colon < at)
            shown.replace(colon + 1, at - colon - 1, mask);
    }

    if (split < 0)
        return shown;
    // Matching starts at the first "?" or "#" of the full address: "?a=1&b" gives "?a=***&***",
    // since an item without "=" is masked whole.
    auto items = queryItem.globalMatch(address, split);
    while (items.hasNext()) {
        const auto item = items.next();
        const QString text = item.captured(2);
        shown += item.captured(1);
        if (text.isEmpty())
            continue;
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        shown += equals < 0 ? mask : text.left(equals + 1) + mask;
    }
    return shown;
}
