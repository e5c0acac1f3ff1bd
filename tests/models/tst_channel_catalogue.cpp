/*
 * Unit tests for the channel catalogue and its row handles. They check that a provider's JSON row
 * is read with defaults or rejected whole, and that every field and side table survives the trip
 * through fields() and toJson(). They also check that handles built from (catalogue, row) share
 * marks and guide data. Each test builds its own catalogue, and a ChannelRef reads and writes
 * through the catalogue it points at, so any change made through one handle shows in all handles
 * of that row.
 */
#include "models/channel_catalogue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {
// Invalid JSON gives a null document, whose object() is empty, so a typo in a literal shows up as
// missing fields rather than a crash.
QJsonObject obj(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// Only the id varies between programmes, so the guide checks below tell entries apart by pointer
// and by id, not by title or times.
ProgramPtr program(const QString &id)
{
    auto p = std::make_shared<ProgramModel>();
    p->id = id;
    p->title = QStringLiteral("dGl0bGU=");
    p->startTime = QStringLiteral("100");
    p->stopTime = QStringLiteral("200");
    return p;
}
} // namespace

class TestChannelCatalogue : public QObject {
    Q_OBJECT
private slots:
    // A provider's live stream is read with its defaults; one with a field of the wrong type adds no row.
    void appendJson()
    {
        ChannelCatalogue catalogue;
        catalogue.append(); // a row before it, so the new one is not row 0
        QVERIFY(
            catalogue.appendJson(obj(R"({"stream_id": 7, "name": "", "category_id": "3", "liked": true})")));
        // Row 1 is the one appendJson added, since append() took row 0; an empty name comes back
        // as "Unknown" and a missing extension as "ts".
        const ChannelModel f = catalogue.fields(1);
        QCOMPARE(f.id, QStringLiteral("7"));
        QCOMPARE(f.title, QStringLiteral("Unknown"));
        QCOMPARE(f.extension, QStringLiteral("ts"));
        QCOMPARE(f.categoryId, QStringLiteral("3"));
        QVERIFY(f.liked && !f.watched && !f.tvArchive);

        QString error;
        // A number where the icon text belongs fails the whole record and fills the error text.
        QVERIFY(!catalogue.appendJson(obj(R"({"stream_id": 8, "stream_icon": 5})"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!catalogue.appendJson(obj(R"({"stream_id": 8, "stream_type": []})")));
        // Neither failed record left a row: only the blank row and stream 7 remain.
        QCOMPARE(catalogue.size(), 2u);
        // Wrong-typed fields make fromJson return a null handle rather than a partly filled one.
        QVERIFY(!ChannelRef::fromJson(obj(R"({"added": 1.5e300, "m3u_url": {}})")));
    }

    // Every field, the side tables included, survives append → fields and toJson; the JSON holds the M3U
    // fields and the archive only when set, and rows do not see each other's values.
    void fieldsRoundTrip()
    {
        ChannelModel full;
        full.id = "12";
        full.title = "Ça été 東京";
        full.icon = "http://i/1.png";
        full.addedAt = "1700000000";
        full.extension = "m3u8";
        full.categoryId = "News";
        full.m3uUrl = "http://h/live/12";
        full.liked = true;
        full.tvgId = "news.de";
        full.number = "101";
        full.headers = StreamHeaders("Agent/1", "http://ref/", "");
        full.m3uExtras = std::make_shared<const ChannelModel::M3uExtras>(ChannelModel::M3uExtras{
            "+1", "append", "7", "?utc={utc}", "", {"inputstream.adaptive.license_key=http://k/"}});
        full.tvArchive = true;
        full.archiveDays = 5;

        ChannelModel plain;
        plain.id = "13";
        plain.title = "Plain";
        plain.extension = "m3u8";
        plain.categoryId = "News";

        // Held in a shared pointer so the handles built further down can keep the catalogue alive.
        const auto shared = std::make_shared<ChannelCatalogue>();
        ChannelCatalogue &catalogue = *shared;
        const quint32 a = catalogue.append(full);
        const quint32 b = catalogue.append(plain);
        // Appending is closed before any row is read back.
        catalogue.finishAppending();

        const ChannelModel back = catalogue.fields(a);
        QCOMPARE(back.title, full.title);
        QCOMPARE(back.tvgId, full.tvgId);
        QCOMPARE(back.number, full.number);
        QCOMPARE(back.headers, full.headers);
        QCOMPARE(*back.m3uExtras, *full.m3uExtras);
        QVERIFY(back.tvArchive && back.archiveDays == 5 && back.liked && !back.watched);
        // sameText compares the stored texts of two rows in one column; both rows hold "News" and
        // "m3u8".
        QVERIFY(catalogue.sameText(a, b, ChannelCatalogue::CategoryId));
        QVERIFY(catalogue.sameText(a, b, ChannelCatalogue::Extension));

        const QJsonObject expected{{"id", "12"},
                                   {"title", "Ça été 東京"},
                                   {"icon", "http://i/1.png"},
                                   {"addedAt", "1700000000"},
                                   {"extension", "m3u8"},
                                   {"categoryId", "News"},
                                   {"m3uUrl", "http://h/live/12"},
                                   {"liked", true},
                                   {"watched", false},
                                   {"tvgId", "news.de"},
                                   {"number", "101"},
                                   {"tvgShift", "+1"},
                                   {"catchup", "append"},
                                   {"catchupDays", "7"},
                                   {"catchupSource", "?utc={utc}"},
                                   {"tvArchive", true},
                                   {"archiveDays", 5},
                                   {"userAgent", "Agent/1"},
                                   {"referrer", "http://ref/"},
                                   {"kodiProps", QJsonArray{"inputstream.adaptive.license_key=http://k/"}}};
        // The M3U keys (tvgShift through catchupSource, kodiProps), the archive keys and the
        // header keys appear only because this row sets them; row b below has none of them.
        QCOMPARE(catalogue.toJson(a), expected);
        QCOMPARE(catalogue.toJson(b), (QJsonObject{{"id", "13"},
                                                   {"title", "Plain"},
                                                   {"icon", ""},
                                                   {"addedAt", ""},
                                                   {"extension", "m3u8"},
                                                   {"categoryId", "News"},
                                                   {"m3uUrl", ""},
                                                   {"liked", false},
                                                   {"watched", false}}));
        // make gives a handle over its own one-row catalogue, yet its JSON matches the shared
        // row's.
        QCOMPARE(ChannelRef::make(catalogue.fields(a)).toJson(), expected);

        const ChannelRef first(shared, a);
        // Row a carries a licence-key kodi property and reports needsLicence; row b, with no
        // extras, does not, and its catchup is empty.
        QVERIFY(first->needsLicence());
        QCOMPARE(first->tvgShift(), QStringLiteral("+1"));
        QVERIFY(!ChannelRef(first.catalogue(), b)->needsLicence());
        QCOMPARE(ChannelRef(first.catalogue(), b)->catchup(), QString());
    }

    // Marks and the guide change in place and every handle of the row sees them; identity is (catalogue,
    // row), whatever the fields hold.
    void handlesShareTheChannel()
    {
        // Both rows get identical fields, so any difference between handles can only come from the
        // row they name.
        auto catalogue = std::make_shared<ChannelCatalogue>();
        ChannelModel f;
        f.id = "1";
        catalogue->append(f);
        catalogue->append(f);
        const ChannelRef first(catalogue, 0), again(catalogue, 0), second(catalogue, 1);
        // Same fields but its own catalogue, so it must not compare equal to first.
        const ChannelRef lone = ChannelRef::make(f);
        QVERIFY(first == again);
        QVERIFY(!(first == second));
        QVERIFY(!(first == lone));
        QCOMPARE(qHash(first), qHash(again));
        QVERIFY(recordKey(first) == recordKey(again) && !(recordKey(first) == recordKey(second)));

        again->setLiked(true);
        again->setWatched(true);
        QVERIFY(first->liked() && first->watched());
        QVERIFY(!second->liked() && !second->watched());

        QVERIFY(!first->programs() && !first->currentProgram());
        const QList<ProgramPtr> programs{program("a"), program("b")};
        // The guide is the programme list plus the current programme; setting it through one
        // handle is seen through every handle of row 0 but not row 1.
        again->setGuide({programs, programs[1]});
        QCOMPARE(first->programs()->size(), 2);
        QCOMPARE(first->currentProgram(), programs[1]);
        QVERIFY(!second->programs());
        const QJsonObject json = first->toJson();
        QCOMPARE(json.value("programs").toArray().size(), 2);
        QCOMPARE(json.value("currentProgram").toObject(), programs[1]->toJson());
        // An empty guide clears the programmes, and toJson then leaves out the "programs" key
        // entirely.
        again->setGuide({});
        QVERIFY(!first->programs() && !first->toJson().contains("programs"));
    }
};

// Runs under a core application without a GUI, since only the models are exercised.
QTEST_GUILESS_MAIN(TestChannelCatalogue)
#include "tst_channel_catalogue.moc"
