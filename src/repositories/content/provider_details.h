#pragma once

#include "models/content_model.h"
#include "models/episod_model.h"
#include "models/season_model.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The "info" map of a details answer, in the order the detail screen reads it.
struct DetailsInfo {
    static constexpr int kFieldCount = 6;
    bool present = false; // the answer had an "info" entry; without one the screen keeps what it shows
    // The fields read, in the order below: a value of the wrong type stops the reading there.
    int fieldsRead = 0;
    bool readable() const { return fieldsRead == kFieldCount; }
    QString plot;
    QString trailer;
    QString releaseDate;
    QString cast;
    QString duration;
    QString director;
};

struct MovieDetails {
    DetailsInfo info;
};

// The seasons and episodes of a series as the provider describes them: no user marks yet.
struct SeriesDetails {
    DetailsInfo info;
    QList<SeasonPtr> seasons;
    QList<EpisodPtr> episods;
    QString episodsError; // why the seasons and episodes cannot be read; empty when they were
};

// Reads a provider's details answers. Each text is cut to a size a screen can lay out (with "…" at the
// cut): a provider's answer may carry megabytes in one field. Pure: safe on a worker thread.
namespace provider_details {

inline constexpr qsizetype kMaxPlot = 16 * 1024;
inline constexpr qsizetype kMaxCast = 4 * 1024;
inline constexpr qsizetype kMaxName = 512; // titles, director, season names
inline constexpr qsizetype kMaxShort = 64; // dates, durations, numbers, extensions
inline constexpr qsizetype kMaxTrailer = 256;
inline constexpr qsizetype kMaxAddress = 8 * 1024; // a longer picture address is dropped, not cut

// `text` when it holds at most `max` characters, else its first ones followed by "…" (`max` in all).
QString capped(const QString &text, qsizetype max);

MovieDetails readMovie(const QByteArray &answer);
// `series` gives the titles and pictures an episode lacks; `seasonWord` names a season the provider lists
// episodes for but does not describe.
SeriesDetails readSeries(const QByteArray &answer, const ContentRef &series, const QString &seasonWord);

} // namespace provider_details
