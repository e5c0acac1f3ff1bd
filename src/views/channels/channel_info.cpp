/*
 * Builds the maps the players' info panel reads from a channel and its guide. live scans the
 * loaded guide for the programme on air and pairs it with the next one; recording takes a given
 * index. Both go through panel, which turns each programme into a map or null.
 */
#include "channels/channel_info.h"

namespace channel_info {
namespace {

QVariant programEntry(const ProgramPtr &program)
{
    // An invalid QVariant reaches QML as null.
    if (!program)
        return {};
    return QVariantMap{{QStringLiteral("title"), program->title},
                       {QStringLiteral("startTime"), program->startTime},
                       {QStringLiteral("stopTime"), program->stopTime}};
}

QVariantMap panel(const ChannelRef &channel, const ProgramPtr &current, const ProgramPtr &following)
{
    return {{QStringLiteral("title"), channel.title()},
            {QStringLiteral("number"), channel.number()},
            {QStringLiteral("logo"), channel.icon()},
            {QStringLiteral("current"), programEntry(current)},
            {QStringLiteral("following"), programEntry(following)}};
}

} // namespace

QVariantMap live(const ChannelRef &channel, qint64 now)
{
    // A channel with no loaded guide gives an empty list and falls through to the fallback below.
    const QList<ProgramPtr> programs = channel.programs().value_or(QList<ProgramPtr>());
    for (qsizetype i = 0; i < programs.size(); ++i) {
        const qint64 start = programs[i]->startTime.toLongLong();
        const qint64 stop = programs[i]->stopTime.toLongLong();
        // The interval is half open. Example: a programme from 1000 to 2000 is not on air at now =
        // 2000; the next one starting at 2000 is.
        if (start <= now && now < stop)
            return panel(channel, programs[i], programs.value(i + 1));
    }
    return panel(channel, channel.currentProgram(), nullptr);
}

QVariantMap recording(const ChannelRef &channel, const QList<ProgramPtr> &programs, int index)
{
    // An index out of range still gives the channel's own fields, with both programmes null.
    if (index < 0 || index >= programs.size())
        return panel(channel, nullptr, nullptr);
    return panel(channel, programs[index], programs.value(index + 1));
}

} // namespace channel_info
