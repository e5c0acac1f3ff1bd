/*
 * Turns a provider's list answers into records and reads a channel's guide. Each build function
 * hands its bytes to JsonArrayReader, whose callback sees one element at a time and records in a
 * BuiltList whether any element came and whether one failed; the reader's result says whether the
 * answer was a list at all. Movies, series and channels write their texts into one catalogue per
 * answer, and the records handed out are views onto its rows. The guide is parsed whole, and any
 * unreadable entry discards it.
 */
#include "repositories/content/provider_lists.h"

#include "models/json_fields.h"
#include "repositories/content/json_array_reader.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace provider_lists {

namespace {

// Providers write these as numbers, texts or null alike; a value that reads as nothing leaves the default.
qint64 wholeNumber(const QJsonValue &value)
{
    // A finite number is clamped to ±1e15 before the cast, so 1e300 gives 1000000000000000 and
    // never overflows; NaN and infinity give 0.
    if (value.isDouble()) {
        const double number = value.toDouble();
        return std::isfinite(number) ? qint64(std::clamp(number, -1e15, 1e15)) : 0;
    }
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    // Anything else goes through its text: " 42 " gives 42, while "4.5", "abc", null or an object
    // give 0, as toLongLong gives 0 for text it cannot read.
    return value.toString().trimmed().toLongLong();
}

// The guide key, the channel number and the archive of a live stream.
void readGuideFields(const QJsonObject &src, ChannelCatalogue &catalogue, quint32 row)
{
    // Through QVariant a null key becomes empty text and a numeric key becomes its text.
    catalogue.setText(row, ChannelCatalogue::TvgId,
                      QStringView(src.value(QLatin1String("epg_channel_id")).toVariant().toString()));
    // Only a positive number is stored; zero, a negative number or unreadable text leave the row
    // as the catalogue has it.
    if (const qint64 number = wholeNumber(src.value(QLatin1String("num"))); number > 0)
        catalogue.setText(row, ChannelCatalogue::Number, QStringView(QString::number(number)));
    // Any positive tv_archive turns the archive on; the duration is clamped to 0..3650, so -5
    // stores 0 and 9999 stores 3650.
    catalogue.setArchive(
        row, wholeNumber(src.value(QLatin1String("tv_archive"))) > 0,
        int(std::clamp<qint64>(wholeNumber(src.value(QLatin1String("tv_archive_duration"))), 0, 3650)));
}

} // namespace

// The list answers are read one element at a time (JsonArrayReader): a build that fails stops making
// records but goes on checking that the answer is a list, which decides whether it is saved.
BuiltList buildCategories(const QByteArray &bytes)
{
    BuiltList out;
    const auto result = JsonArrayReader::read(bytes, [&out](const QJsonObject &src, bool isObject) {
        out.empty = false;
        // After a failure the remaining elements are skipped, while the reader goes on to judge
        // whether the whole answer is a list.
        if (out.failed)
            return;
        const QJsonObject normal{
            {QStringLiteral("id"), json_fields::textForm(src.value(QLatin1String("category_id")))},
            {QStringLiteral("title"), src.value(QLatin1String("category_name"))}};
        // A non-object element, or one that fromJson turns into null, fails the whole list.
        auto c = isObject ? CategoryModel::fromJson(normal) : nullptr;
        if (!c) {
            out.failed = true;
            return;
        }
        out.categories.append(std::move(c));
    });
    // Set whatever the elements gave: a failed answer can still be a list, and the caller decides
    // saving from this alone.
    out.isList = result == JsonArrayReader::Result::Array;
    // Clearing here means a half-built list is never handed out.
    if (out.failed || !out.isList)
        out.categories.clear();
    return out;
}

BuiltList buildContents(const QByteArray &bytes, bool movies, const Marks &marks)
{
    BuiltList out;
    const QLatin1String idKey = movies ? QLatin1String("stream_id") : QLatin1String("series_id");
    const QLatin1String iconKey = movies ? QLatin1String("stream_icon") : QLatin1String("cover");
    const QLatin1String trailerKey = movies ? QLatin1String("trailer") : QLatin1String("youtube_trailer");
    const QString zero = QStringLiteral("0"), unknown = QStringLiteral("Unknown"),
                  mp4 = QStringLiteral("mp4");
    // The records' texts go into one catalogue, which interns the repeated ones.
    auto catalogue = std::make_shared<ContentCatalogue>();
    const auto result = JsonArrayReader::read(bytes, [&](const QJsonObject &src, bool isObject) {
        out.empty = false;
        if (out.failed)
            return;
        if (!isObject) {
            out.failed = true;
            return;
        }
        // The provider's keys read straight into the catalogue, with the same defaults and checks as
        // ContentCatalogue::appendJson applies to the normalised object (which 100,000 movies need not be
        // built for).
        json_fields::Reader r(src);
        const QString id = r.text(idKey);
        const QString categoryId = r.textOr(QLatin1String("category_id"), QString());
        const QString title = r.textOr(QLatin1String("name"), unknown, true);
        const QString icon = r.requiredText(iconKey, QString());
        const QString rating = r.textOr(QLatin1String("rating"), zero);
        const QString extension = r.requiredText(QLatin1String("container_extension"), mp4);
        const QString trailer = r.requiredText(trailerKey, QString());
        const QString addedAt = r.textOr(QLatin1String("added"), zero, true);
        // The reader is checked once after all eight reads, so any one of them failing rejects the
        // element before a row exists.
        if (!r.ok()) {
            out.failed = true;
            return;
        }
        // The row is appended only after every check has passed, so the catalogue never holds a
        // half-filled row.
        const quint32 row = catalogue->append();
        catalogue->setText(row, ContentCatalogue::Id, QStringView(id));
        catalogue->setText(row, ContentCatalogue::CategoryId, QStringView(categoryId));
        catalogue->setText(row, ContentCatalogue::Title, QStringView(title));
        catalogue->setText(row, ContentCatalogue::Icon, QStringView(icon));
        catalogue->setText(row, ContentCatalogue::Rating, QStringView(rating));
        catalogue->setText(row, ContentCatalogue::Extension, QStringView(extension));
        catalogue->setText(row, ContentCatalogue::Trailer, QStringView(trailer));
        catalogue->setText(row, ContentCatalogue::AddedAt, QStringView(addedAt));
        catalogue->setLiked(row, marks.liked.contains(id));
        catalogue->setWatched(row, marks.watched.contains(id));
        // Only movies carry a resume position; an id without one, and every series, gets 0.0.
        catalogue->setProgress(row, movies ? marks.progress.value(id, 0.0) : 0.0);
    });
    if (!out.failed) {
        catalogue->finishAppending();
        out.contents = ContentList(catalogue);
    }
    out.isList = result == JsonArrayReader::Result::Array;
    if (out.failed || !out.isList)
        out.contents.clear();
    return out;
}

BuiltList buildChannels(const QByteArray &bytes, const Marks &marks)
{
    BuiltList out;
    // The channels' texts go into one catalogue, which interns the repeated ones.
    auto catalogue = std::make_shared<ChannelCatalogue>();
    const auto result = JsonArrayReader::read(bytes, [&](const QJsonObject &src, bool isObject) {
        out.empty = false;
        if (out.failed)
            return;
        // appendJson both adds the row and reports whether the object was readable; false fails
        // the list.
        if (!isObject || !catalogue->appendJson(src)) {
            out.failed = true;
            return;
        }
        const quint32 row = catalogue->size() - 1;
        readGuideFields(src, *catalogue, row);
        if (!marks.liked.isEmpty() || !marks.watched.isEmpty()) {
            const QString id = catalogue->text(row, ChannelCatalogue::Id);
            catalogue->setLiked(row, marks.liked.contains(id));
            catalogue->setWatched(row, marks.watched.contains(id));
        } else {
            // The marks come from the user's lists alone, not from the answer.
            catalogue->setLiked(row, false);
            catalogue->setWatched(row, false);
        }
    });
    if (!out.failed) {
        catalogue->finishAppending();
        out.channels.reserve(catalogue->size());
        for (quint32 row = 0; row < catalogue->size(); ++row)
            out.channels.append(ChannelRef(catalogue, row));
    }
    out.isList = result == JsonArrayReader::Result::Array;
    if (out.failed || !out.isList)
        out.channels.clear();
    return out;
}

Guide readGuide(const QByteArray &body, qint64 nowSecs, qint64 offsetSecs)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    // A body that is not an object, or has no array under epg_listings, gives a Guide with no
    // programmes.
    if (!doc.isObject())
        return {};
    const QJsonValue listings = doc.object().value(QLatin1String("epg_listings"));
    if (!listings.isArray())
        return {};
    const QString pattern = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    Guide guide;
    QList<ProgramPtr> programs;
    for (const QJsonValue &v : listings.toArray()) {
        QJsonObject entry = v.toObject();
        const QDateTime start =
            QDateTime::fromString(entry.value(QLatin1String("start")).toString(), pattern);
        const QDateTime stop = QDateTime::fromString(entry.value(QLatin1String("end")).toString(), pattern);
        // One unreadable entry discards the whole guide rather than leaving a gap.
        if (!v.isObject() || !start.isValid() || !stop.isValid())
            return {};
        // The text is read as a time in the local zone; offsetSecs moves it onto our clock, so
        // second 1000 with an offset of 3600 becomes 4600.
        const qint64 startSecs = start.toMSecsSinceEpoch() / 1000 + offsetSecs;
        const qint64 stopSecs = stop.toMSecsSinceEpoch() / 1000 + offsetSecs;
        entry.insert(QStringLiteral("start_timestamp"), QString::number(startSecs));
        entry.insert(QStringLiteral("stop_timestamp"), QString::number(stopSecs));
        auto program = ProgramModel::fromJson(entry);
        if (!program)
            return {};
        // The first programme whose span strictly contains nowSecs is current: with start 100 and
        // stop 200, now 150 picks it, but now 100 or 200 does not.
        if (!guide.currentProgram && startSecs < nowSecs && nowSecs < stopSecs)
            guide.currentProgram = program;
        programs.append(std::move(program));
    }
    // Programs are set only here, so any early return leaves them absent and currentProgram null.
    guide.programs = std::move(programs);
    return guide;
}

} // namespace provider_lists
