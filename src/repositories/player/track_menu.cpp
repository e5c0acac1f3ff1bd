#include "repositories/player/track_menu.h"

#include "repositories/util/word_table.h"

#include <QHash>

#include <algorithm>

TrackMenu TrackMenu::of(const QList<PlayerTrack> &tracks, const QString &currentId)
{
    TrackMenu menu;
    const bool anyReal =
        std::any_of(tracks.begin(), tracks.end(), [](const PlayerTrack &t) { return !t.isPseudo(); });
    if (!anyReal)
        return menu;
    // Every real track is listed: a second track in one language (a commentary) is a real choice.
    QStringList ids;
    for (const PlayerTrack &track : tracks) {
        if (ids.contains(track.id))
            continue;
        ids << track.id;
        menu.tracks << track;
    }
    menu.selected = int(ids.indexOf(currentId));
    return menu;
}

QString TrackMenu::label(const PlayerTrack &track, const WordTable &words)
{
    if (track.id == QLatin1String("no"))
        return words.getText(QStringLiteral("off"), QStringLiteral("Off")).toUpper();
    if (track.id == QLatin1String("auto"))
        return words.getText(QStringLiteral("auto"), QStringLiteral("Auto")).toUpper();
    // Language and title, so that two tracks in one language tell apart; either alone, else the number.
    if (!track.language.isEmpty() && !track.title.isEmpty())
        return track.language.toUpper() + QStringLiteral(" · ") + track.title;
    if (!track.language.isEmpty())
        return track.language.toUpper();
    return track.title.isEmpty() ? track.id : track.title;
}

QStringList TrackMenu::labels(const QList<PlayerTrack> &tracks, const WordTable &words)
{
    QStringList labels;
    QHash<QString, int> seen;
    for (const PlayerTrack &track : tracks) {
        const QString label = TrackMenu::label(track, words);
        const int count = ++seen[label];
        labels << (count == 1 ? label : label + QLatin1Char(' ') + QString::number(count));
    }
    return labels;
}
