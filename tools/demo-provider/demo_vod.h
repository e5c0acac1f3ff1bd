#pragma once

#include "demo_options.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// The movie and series side of the simulator when asked for variety (--vod-variety): titles with "XXX"
// outside the adult category, seasons of uneven length, details with every field a detail screen reads (one
// in fifty with a field of the wrong type, as some providers send), many categories, and about fifty
// different covers chosen by id. Without the option the catalogue keeps its plain, predictable shape.
namespace demo_vod {

// Movie categories: one per 100 movies, up to 1,000; series: one per 20 series, up to 1,000.
int categoryCount(int kind, int items);
// The title of movie `index`: one in twenty-five carries "XXX".
QString movieTitle(const QString &plain, qint64 index);
// Episodes in season `season` (from 1) of series `seriesIndex`: the options' count, three more or three
// fewer, in turn.
int seasonLength(int episodes, qint64 seriesIndex, int season);
// The "info" of movie `index` with every field; movie 7, 57, 107, ... sends its cast as a list.
QJsonObject movieInfo(qint64 index, const QString &title, const QString &cover, double rating);
// The picture of cover `id`: one of about fifty drawn ones, as PNG.
QByteArray coverPicture(qint64 id);

} // namespace demo_vod
