/*
 * Builds the address of a channel's archived programme. catchupAddress first checks that the
 * programme ends after it starts and began within the channel's archive days before now. It then
 * picks a pattern by the channel's catch-up mode: the channel's own source, the stream address
 * with a query appended, or a template derived from the shape of the stream address. fill then
 * replaces the pattern's time placeholders with the programme's shifted start and stop and the
 * current time, written as seconds or as calendar text in the moment's zone.
 */
#include "catchup_address.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUrl>

namespace {

constexpr int kDefaultDays = 3;

// Each of Y, m, d, H, M and S becomes that field, all but the year padded to two digits, and any
// other character is copied: "H:M" at 7:05 gives "07:05".
QString calendar(const QDateTime &at, QStringView format)
{
    QString out;
    for (const QChar c : format) {
        switch (c.unicode()) {
        case 'Y':
            out += QString::number(at.date().year());
            break;
        case 'm':
            out += QStringLiteral("%1").arg(at.date().month(), 2, 10, QLatin1Char('0'));
            break;
        case 'd':
            out += QStringLiteral("%1").arg(at.date().day(), 2, 10, QLatin1Char('0'));
            break;
        case 'H':
            out += QStringLiteral("%1").arg(at.time().hour(), 2, 10, QLatin1Char('0'));
            break;
        case 'M':
            out += QStringLiteral("%1").arg(at.time().minute(), 2, 10, QLatin1Char('0'));
            break;
        case 'S':
            out += QStringLiteral("%1").arg(at.time().second(), 2, 10, QLatin1Char('0'));
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Fills every placeholder of `text`; the unknown ones stay as they are.
QString fill(const QString &text, qint64 start, qint64 stop, qint64 now, const QTimeZone &zone)
{
    // Matches {name}, ${name}, or either with :argument, where the name is lowercase letters or
    // one calendar letter.
    static const QRegularExpression placeholder(QStringLiteral(R"((\$?)\{([a-z]+|[YmdHMS])(?::([^}]*))?\})"));
    const auto inZone = [&zone](qint64 t) { return QDateTime::fromSecsSinceEpoch(t, zone); };
    QString out;
    qsizetype done = 0;
    auto it = placeholder.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const bool dollar = !m.captured(1).isEmpty();
        const QString name = m.captured(2);
        const QString argument = m.captured(3);
        // An empty argument, as in {utc:}, counts as none.
        const bool hasArgument = m.capturedLength(3) > 0;
        std::optional<qint64> instant;
        std::optional<QString> value;
        // Without a dollar sign, utc, utcend and lutc name start, stop and now; with one, start,
        // end, now and timestamp do.
        if ((!dollar && name == QLatin1String("utc")) || (dollar && name == QLatin1String("start")))
            instant = start;
        else if ((!dollar && name == QLatin1String("utcend")) || (dollar && name == QLatin1String("end")))
            instant = stop;
        else if ((!dollar && name == QLatin1String("lutc")) ||
                 (dollar && (name == QLatin1String("now") || name == QLatin1String("timestamp"))))
            instant = now;
        if (instant) {
            // {utc} gives the start in epoch seconds; {utc:Y-m-d} gives the start's calendar date
            // in the moment's zone.
            value = hasArgument ? calendar(inZone(*instant), argument) : QString::number(*instant);
        } else if (name == QLatin1String("duration") || name == QLatin1String("offset")) {
            const qint64 seconds = name == QLatin1String("duration") ? stop - start : now - start;
            // The argument is the unit in seconds: a one-hour programme gives 3600 for {duration}
            // and 60 for {duration:60}. A unit below 1, unreadable text included, leaves the
            // placeholder untouched.
            const qint64 unit = hasArgument ? argument.toLongLong() : 1;
            if (unit >= 1)
                value = QString::number(seconds / unit);
        } else if (!dollar && name.size() == 1 && !hasArgument) {
            // A bare calendar letter such as {H} reads the start time.
            value = calendar(inZone(start), name);
        }
        if (!value)
            continue;
        // The text since the previous replacement, unrecognised placeholders included, is copied
        // before the value.
        out += QStringView(text).mid(done, m.capturedStart() - done);
        out += *value;
        done = m.capturedEnd();
    }
    out += QStringView(text).mid(done);
    return out;
}

QString appendQuery(const QString &address, const QString &query)
{
    // A query starting with ? or & gets whichever separator the address needs: "a?x=1" with
    // "?utc=1" gives "a?x=1&utc=1".
    if (query.startsWith(QLatin1Char('?')) || query.startsWith(QLatin1Char('&')))
        return address + (address.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) +
               query.mid(1);
    return address + query;
}

// http://host/live/user/pass/123.m3u8 or http://host/user/pass/123(.ts): the provider API's live addresses.
std::optional<QString> xcTemplate(const QString &stream)
{
    static const QRegularExpression shape(
        QStringLiteral(R"(^(https?://[^/]+)/(?:live/)?([^/]+)/([^/]+)/(\d+)(\.m3u8|\.ts)?(\?.*)?$)"));
    const QRegularExpressionMatch m = shape.match(stream);
    if (!m.hasMatch())
        return std::nullopt;
    const QString extension =
        m.captured(5) == QLatin1String(".m3u8") ? QStringLiteral(".m3u8") : QStringLiteral(".ts");
    return m.captured(1) + QStringLiteral("/timeshift/") + m.captured(2) + QLatin1Char('/') + m.captured(3) +
           QStringLiteral("/{duration:60}/{Y}-{m}-{d}:{H}-{M}/") + m.captured(4) + extension + m.captured(6);
}

// http://host/channel/mono.m3u8?token (or index, video, any name) and http://host/channel/mpegts?token.
std::optional<QString> flussonicTemplate(const QString &stream)
{
    static const QRegularExpression hls(QStringLiteral(R"(^(https?://[^?]+/)([^/?]+)\.m3u8(\?.*)?$)"));
    static const QRegularExpression mpegts(QStringLiteral(R"(^(https?://[^?]+/)mpegts(\?.*)?$)"));
    if (const QRegularExpressionMatch m = mpegts.match(stream); m.hasMatch())
        return m.captured(1) + QStringLiteral("timeshift_abs-{utc}.ts") + m.captured(2);
    if (const QRegularExpressionMatch m = hls.match(stream); m.hasMatch())
        return m.captured(1) + m.captured(2) + QStringLiteral("-{utc}-{duration}.m3u8") + m.captured(3);
    return std::nullopt;
}

} // namespace

std::optional<QString> catchupAddress(const CatchupChannel &channel, const CatchupMoment &moment)
{
    QString mode = channel.mode.trimmed().toLower();
    if (mode.isEmpty() && !channel.days.trimmed().isEmpty() && channel.source.isEmpty())
        mode = QStringLiteral("shift"); // the older `timeshift="days"` form
    if (mode.isEmpty() || moment.stop <= moment.start)
        return std::nullopt;
    bool daysOk = false;
    const int days = channel.days.trimmed().toInt(&daysOk);
    // Unreadable or non-positive days fall back to three, so the default window is 259200 seconds.
    const qint64 archive = qint64(daysOk && days > 0 ? days : kDefaultDays) * 86400;
    // A programme that has not begun yet, or that began before the window, has no archive address.
    if (moment.start > moment.now || moment.start < moment.now - archive)
        return std::nullopt;

    std::optional<QString> pattern;
    if (mode == QLatin1String("default")) {
        if (!channel.source.isEmpty())
            pattern = channel.source;
    } else if (mode == QLatin1String("append")) {
        if (!channel.source.isEmpty())
            pattern = appendQuery(channel.streamAddress, channel.source);
    } else if (mode == QLatin1String("shift") || mode == QLatin1String("timeshift")) {
        pattern = appendQuery(channel.streamAddress, QStringLiteral("?utc={utc}&lutc={lutc}"));
    } else if (mode == QLatin1String("flussonic") || mode == QLatin1String("flussonic-hls") ||
               mode == QLatin1String("flussonic-ts") || mode == QLatin1String("fs")) {
        // Such entries often carry a provider API address instead; it has its own archive form.
        pattern = xcTemplate(channel.streamAddress);
        if (!pattern)
            pattern = flussonicTemplate(channel.streamAddress);
    } else if (mode == QLatin1String("xc")) {
        pattern = xcTemplate(channel.streamAddress);
    }
    if (!pattern)
        return std::nullopt;
    // The channel's shift moves only start and stop; now stays as it is.
    const qint64 shift = qint64(channel.shiftHours * 3600);
    return fill(*pattern, moment.start - shift, moment.stop - shift, moment.now, moment.zone);
}
