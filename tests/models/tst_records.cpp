/*
 * Checks how each record type reads provider JSON and writes itself back. It covers the defaults
 * filled in for missing or empty fields, the number and text forms accepted for the same field,
 * and the wrongly typed fields that make reading fail. Each row goes through field(), which reads
 * the record, writes it back and gives one field of the written object as text. That way a row
 * checks what is kept rather than how it is held.
 */
#include "models/category_model.h"
#include "models/channel_model.h"
#include "models/content_model.h"
#include "models/contents_type.h"
#include "models/episod_model.h"
#include "models/program_model.h"
#include "models/season_model.h"

#include <QJsonDocument>
#include <QTest>

namespace {
QJsonObject obj(const char *json)
{
    // Text that does not parse gives an empty object, which then takes the absent-field paths.
    return QJsonDocument::fromJson(json).object();
}

// Builds the record of `kind` from `json` and gives the named field as text, or "FAIL" when fromJson fails.
QString field(const QString &kind, const char *json, const QString &name)
{
    // An unknown kind matches no branch. The written object then stays empty and the field reads
    // as "".
    QJsonObject o = obj(json);
    QJsonObject out;
    if (kind == "category") {
        auto r = CategoryModel::fromJson(o);
        if (!r)
            return "FAIL";
        out = r->toJson();
    } else if (kind == "channel") {
        auto r = ChannelRef::fromJson(o);
        if (!r)
            return "FAIL";
        out = r->toJson();
    } else if (kind == "program") {
        auto r = ProgramModel::fromJson(o);
        if (!r)
            return "FAIL";
        out = r->toJson();
    } else if (kind == "content") {
        auto r = ContentRef::fromJson(o);
        if (!r)
            return "FAIL";
        out = r->toJson();
    } else if (kind == "season") {
        auto r = SeasonModel::fromJson(o);
        if (!r)
            return "FAIL";
        out = r->toJson();
    } else if (kind == "episod") {
        auto r = EpisodModel::fromJson(o);
        if (!r)
            return "FAIL";
        out = r->toJson();
    }
    // Booleans become "true" or "false" and numbers go through QString::number, so 3 reads as "3"
    // and 0.42 as "0.42". Any other non-text value reads as "", so an expected "0.0" or "null" is
    // text the record itself writes.
    const QJsonValue v = out.value(name);
    if (v.isBool())
        return v.toBool() ? "true" : "false";
    if (v.isDouble())
        return QString::number(v.toDouble());
    return v.toString();
}
} // namespace

class TestRecords : public QObject {
    Q_OBJECT
private slots:
    void conversions_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // Every column is text. The JSON goes in as a string and is turned back into bytes by
        // conversions().
        auto row = [](const char *tag, const char *kind, const char *json, const char *name,
                      const char *expected) {
            QTest::newRow(tag) << QString(kind) << QString(json) << QString(name) << QString(expected);
        };
        // Each record type has its own default extension: ts for a channel, mp4 for an episode and
        // none for a movie.
        row("channel no extension", "channel", R"({"stream_id":"1"})", "extension", "ts");
        row("episode no extension", "episod", R"({"id":"1"})", "extension", "mp4");
        row("movie no extension", "content", R"({"id":"1","category_id":"2"})", "extension", "");
        // An empty title becomes "Unknown" for categories and movies. A program keeps an empty
        // title and turns only an absent one into "Unknown".
        row("category empty title", "category", R"({"id":"1","title":""})", "title", "Unknown");
        // A numeric title is kept as its text: 12 gives "12", and the last row gives "4.5".
        row("category numeric title", "category", R"({"id":"1","title":12})", "title", "12");
        row("movie empty title", "content", R"({"id":"1","category_id":"2","title":""})", "title", "Unknown");
        row("program absent title", "program", R"({"id":"1"})", "title", "Unknown");
        row("program empty title", "program", R"({"id":"1","title":""})", "title", "");
        row("movie empty added", "content", R"({"id":"1","category_id":"2","added":""})", "addedAt", "0");
        row("movie absent rating", "content", R"({"id":"1","category_id":"2"})", "rating", "0.0");
        row("channel absent added", "channel", R"({"stream_id":"1"})", "addedAt", "");
        // has_archive may be the number or the text 1 or 0. Absence means false.
        row("archive number 1", "program", R"({"id":"1","has_archive":1})", "hasArchive", "true");
        row("archive text 1", "program", R"({"id":"1","has_archive":"1"})", "hasArchive", "true");
        row("archive number 0", "program", R"({"id":"1","has_archive":0})", "hasArchive", "false");
        row("archive text 0", "program", R"({"id":"1","has_archive":"0"})", "hasArchive", "false");
        row("archive absent", "program", R"({"id":"1"})", "hasArchive", "false");
        row("episode no season", "episod", R"({"id":"1"})", "season", "1");
        row("episode season number", "episod", R"({"id":"1","season":3})", "season", "3");
        // A numeric stream id is written back as text. An absent one becomes the text "null".
        row("channel numeric id", "channel", R"({"stream_id":42})", "id", "42");
        row("channel absent id", "channel", R"({})", "id", "null");
        row("channel absent name", "channel", R"({"stream_id":1})", "title", "Unknown");
        // Rows expecting FAIL show which fields may not be numbers. For these rows the field name
        // does not matter, because reading fails before any field is written.
        row("channel numeric category", "channel", R"({"stream_id":1,"category_id":5})", "id", "FAIL");
        row("channel numeric stream type", "channel", R"({"stream_id":1,"stream_type":5})", "id", "FAIL");
        row("channel null icon", "channel", R"({"stream_id":1,"stream_icon":null})", "icon", "");
        row("season number", "season", R"({"season_number":2})", "number", "2");
        row("season no name", "season", R"({"season_number":2})", "title", "Unknown");
        row("season numeric overview", "season", R"({"overview":1})", "title", "FAIL");
        row("movie numeric rating5", "content", R"({"id":"1","category_id":"2","rating5":4})", "id", "FAIL");
        // Unlike a channel's stream_id, a movie's id may not be a number.
        row("movie numeric id", "content", R"({"id":1,"category_id":"2"})", "id", "FAIL");
        row("program numeric channel id", "program", R"({"id":"1","channel_id":4})", "id", "FAIL");
        row("episode progress", "episod", R"({"id":"1","progress":0.42})", "progress", "0.42");
        // Unlike a movie's id, an episode's series_id may be a number and is written back as "55".
        row("episode series id number", "episod", R"({"id":"1","series_id":55})", "seriesId", "55");
        row("movie liked", "content", R"({"id":"1","category_id":"2","liked":true})", "liked", "true");
        row("real text form", "category", R"({"id":"1","title":4.5})", "title", "4.5");
    }
    void conversions()
    {
        QFETCH(QString, kind);
        QFETCH(QString, json);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // The data column is a QString, so it is turned back into UTF-8 bytes for the parser.
        QCOMPARE(field(kind, json.toUtf8().constData(), name), expected);
    }

    void contentsTypeNames()
    {
        // This walks every enum value from 0 through m3u, so it relies on the values being
        // contiguous. Each value's name must lead back to the same value.
        for (int i = 0; i <= int(ContentsType::m3u); ++i) {
            const auto type = ContentsType(i);
            QCOMPARE(contentsTypeFromName(contentsTypeName(type)), type);
        }
        // The name keeps the spelling "episod". An unknown name such as "film" gives an empty
        // result.
        QCOMPARE(contentsTypeName(ContentsType::episod), QString("episod"));
        QVERIFY(!contentsTypeFromName("film"));
    }

    void failureExplains()
    {
        QString error;
        // An array where a text id is expected makes reading fail. The optional error text then
        // names the offending key.
        QVERIFY(!ChannelRef::fromJson(obj(R"({"category_id":[1]})"), &error));
        QVERIFY(error.contains("category_id"));
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
