/*
 * Generates the varied movie and series data from numbers alone, so the same index always gives
 * the same title, season length, info fields and cover. The helpers are pure functions except
 * coverPicture. coverPicture draws covers on first use and keeps them in one process-wide table,
 * shared by every caller under a single mutex.
 */
#include "demo_vod.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QLinearGradient>
#include <QMutex>
#include <QPainter>

#include <algorithm>
#include <array>

namespace demo_vod {

namespace {

constexpr int kCovers = 50;

const char *const kPeople[] = {"Ada Brook",   "Milo Vance", "Iris Calder", "Omar Reyes",  "Lena Holt",
                               "Tomas Quill", "Nora Fenn",  "Ravi Dane",   "June Okafor", "Elio Marsh"};
constexpr int kPeopleCount = int(sizeof(kPeople) / sizeof(kPeople[0]));

// Takes `count` names, starting at slot index*3 and stepping by 7 through the ten names; 7 and 10
// share no factor, so up to ten picks are distinct. Index 2 with count 3 gives slots 6, 3 and 0:
// Nora Fenn, Omar Reyes, Ada Brook.
QString people(qint64 index, int count)
{
    QStringList names;
    for (int k = 0; k < count; ++k)
        names << QString::fromLatin1(kPeople[(index * 3 + k * 7) % kPeopleCount]);
    return names.join(QStringLiteral(", "));
}

QByteArray drawCover(int n)
{
    QImage image(200, 300, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The hue moves 37 degrees per cover and the gradient ends 60 degrees further on; cover 3 runs
    // from hue 111 to 171 and gets 3 + 3 % 4 = 6 shapes.
    const int hue = (n * 37) % 360;
    QLinearGradient ground(0, 0, 0, 300);
    ground.setColorAt(0, QColor::fromHsv(hue, 160, 230));
    ground.setColorAt(1, QColor::fromHsv((hue + 60) % 360, 220, 70));
    p.fillRect(image.rect(), ground);
    // A few shapes whose place and size follow the cover's number.
    p.setPen(Qt::NoPen);
    for (int k = 0; k < 3 + n % 4; ++k) {
        p.setBrush(QColor::fromHsv((hue + 120 + k * 40) % 360, 120, 255, 110));
        const int size = 40 + (n * 13 + k * 29) % 90;
        const int x = (n * 31 + k * 53) % 200 - size / 3;
        const int y = (n * 17 + k * 71) % 300 - size / 3;
        if ((n + k) % 2)
            p.drawEllipse(x, y, size, size);
        else
            p.drawRect(x, y, size, size / 2);
    }
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawRect(0, 230, 200, 70);
    // The painter is ended before encoding, so all of the drawing is in the pixels that get saved.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

int categoryCount(int kind, int items)
{
    const int per = kind == 0 ? 100 : 20;
    // Kind 0 (movies) has one category per 100 items, any other kind one per 20, with a floor of
    // two once any item exists; 150 movies give 1, which is raised to 2, and 0 items give 0.
    return std::clamp(items / per, items > 0 ? 2 : 0, 1000);
}

QString movieTitle(const QString &plain, qint64 index)
{
    return index % 25 == 12 ? plain + QStringLiteral(" XXX") : plain;
}

int seasonLength(int episodes, qint64 seriesIndex, int season)
{
    // (seriesIndex + season) % 3 picks -3, 0 or +3 episodes, with a floor of one; for 10 episodes,
    // series 4 season 1 gives (5 % 3) * 3 - 3 = +3, so 13.
    return std::max(1, episodes + int((seriesIndex + season) % 3) * 3 - 3);
}

QJsonObject movieInfo(qint64 index, const QString &title, const QString &cover, double rating)
{
    QJsonObject info{
        {"movie_image", cover},
        {"cover_big", cover},
        {"tmdb_id", QString::number(10000 + index)},
        {"name", title},
        {"description", QStringLiteral("%1 follows a small crew through one long night. A demo plot, "
                                       "written long enough to wrap over several lines of the detail "
                                       "screen.")
                            .arg(title)},
        {"plot", QStringLiteral("A demo movie.")},
        {"cast", people(index, 3)},
        {"director", people(index + 5, 1)},
        {"genre", "Demo"},
        {"releasedate",
         QStringLiteral("%1-%2-01").arg(1990 + index % 35).arg(1 + index % 12, 2, 10, QLatin1Char('0'))},
        {"youtube_trailer", index % 4 == 0 ? QStringLiteral("demo-trailer-%1").arg(index) : QString()},
        {"duration_secs", 60},
        {"duration", "00:01:00"},
        {"rating", QString::number(rating)},
        {"backdrop_path", QJsonArray{cover}}};
    if (index % 50 == 7)
        info.insert("cast", QJsonArray{people(index, 1), people(index + 1, 1)});
    return info;
}

QByteArray coverPicture(qint64 id)
{
    static QMutex mutex;
    static std::array<QByteArray, kCovers> covers;
    // Negative ids are folded into range as well: id -3 gives -3 + 50 = 47.
    const int n = int(((id % kCovers) + kCovers) % kCovers);
    QMutexLocker lock(&mutex);
    // An empty slot means the cover is not drawn yet; the drawing happens inside the lock, so two
    // callers cannot both fill the same slot.
    if (covers[size_t(n)].isEmpty())
        covers[size_t(n)] = drawCover(n);
    return covers[size_t(n)];
}

} // namespace demo_vod
