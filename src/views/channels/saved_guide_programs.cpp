/*
 * Reads a channel's programmes from the saved guide database on disk and builds the same guide
 * shape that a provider's answer has. The window runs from a week before `now` to a day after it.
 * Each programme is marked by whether guide_recording can form a recording address for it, and the
 * programme spanning `now` becomes the current one.
 */
#include "channels/saved_guide_programs.h"

#include "repositories/guide/guide_database.h"
#include "repositories/guide/guide_recording.h"

#include <QFileInfo>

ContentRepository::ProgramGuide savedGuidePrograms(const QString &databasePath,
                                                   const ProviderAccount &account, const ChannelRef &channel,
                                                   qint64 now, double shiftHours)
{
    constexpr qint64 kDay = 86400;
    ContentRepository::ProgramGuide guide;
    // Setting the list here means every early return gives an empty list, never a missing one.
    guide.programs = QList<ProgramPtr>();
    // Opening creates the file, which only the guide's import may do.
    if (databasePath.isEmpty() || !QFileInfo::exists(databasePath))
        return guide;
    const std::unique_ptr<GuideDatabase> database = GuideDatabase::open(databasePath);
    if (!database)
        return guide;
    // The window is [now - 604800, now + 86400] in seconds.
    for (const GuideProgramme &programme : database->programmes(channel.id(), now - 7 * kDay, now + kDay)) {
        const bool recorded =
            guide_recording::address(account, channel, programme.start, programme.stop, now, shiftHours).has_value();
        ProgramPtr program = guide_recording::programOf(programme, recorded);
        // The span is half-open, so a programme ending exactly at `now` is not current. When spans
        // overlap, the last matching programme wins.
        if (programme.start <= now && now < programme.stop)
            guide.currentProgram = program;
        guide.programs->append(std::move(program));
    }
    return guide;
}
