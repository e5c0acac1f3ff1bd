#include "models/content_catalogue.h"
#include "models/content_list.h"
#include "models/text_arena.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QtConcurrent>

#include <algorithm>
#include <stdexcept>

namespace {
QJsonObject obj(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

ContentModel record(const QString &id, const QString &title, const QString &categoryId = {})
{
    ContentModel f;
    f.id = id;
    f.title = title;
    f.categoryId = categoryId;
    f.extension = QStringLiteral("mp4");
    return f;
}
} // namespace

class TestContentCatalogue : public QObject {
    Q_OBJECT
private slots:
    // Texts of every size and script come back as they went in, and views taken early stay valid while
    // thousands of texts (one longer than a chunk) are appended after them.
    void arenaKeepsTexts()
    {
        TextArena arena;
        const QByteArray big(TextArena::kChunkSpan * 2 + 17, 'x');
        const QList<QString> texts = {QString(), QStringLiteral("a"), QStringLiteral("Ça été 東京 🎬"),
                                      QString::fromUtf8(big), QStringLiteral("after the big one")};
        QList<TextSpan> spans;
        for (const QString &t : texts)
            spans.append(arena.append(QStringView(t)));
        const QByteArrayView early = arena.view(spans[2]);
        const char *earlyData = early.data();
        QList<QPair<TextSpan, QByteArray>> many;
        for (int i = 0; i < 20000; ++i) {
            const QByteArray t = "entry number " + QByteArray::number(i);
            many.append({arena.append(QByteArrayView(t)), t});
        }
        QCOMPARE(arena.view(spans[0]).size(), 0);
        for (qsizetype i = 0; i < texts.size(); ++i)
            QCOMPARE(arena.text(spans[i]), texts[i]);
        // The same address: QCOMPARE would compare two char pointers as C strings, and the arena's are not ended.
        QVERIFY(arena.view(spans[2]).data() == earlyData);
        for (const auto &[span, t] : many)
            QCOMPARE(arena.view(span), QByteArrayView(t));
    }

    void arenaInterns()
    {
        TextArena arena;
        const TextSpan mp4 = arena.intern(QStringView(u"mp4"));
        QCOMPARE(arena.intern(QByteArrayView("mp4")), mp4);
        QVERIFY(!(arena.intern(QByteArrayView("mkv")) == mp4));
        QCOMPARE(arena.intern(QByteArrayView("")), TextSpan{});
        // A long value goes through the heap path and still interns.
        const QString longValue(300, QChar(u'é'));
        QCOMPARE(arena.intern(QStringView(longValue)), arena.intern(QByteArrayView(longValue.toUtf8())));
        // A plain append is never found by intern.
        const TextSpan appended = arena.append(QByteArrayView("ts"));
        QVERIFY(!(arena.intern(QByteArrayView("ts")) == appended));
        arena.dropInternTable();
        const TextSpan again = arena.intern(QByteArrayView("mp4"));
        QVERIFY(!(again == mp4));
        QCOMPARE(arena.text(mp4), QStringLiteral("mp4"));
        QCOMPARE(arena.text(again), QStringLiteral("mp4"));
    }

    // A provider's record is read with its defaults; a record with a field of the wrong type adds no row.
    void appendJson()
    {
        ContentCatalogue catalogue;
        catalogue.append(); // a row before it, so the new one is not row 0
        QVERIFY(catalogue.appendJson(obj(R"({"id":"7","category_id":"3","title":"Été","added":"","liked":true,)"
                                         R"("watched":true,"progress":0.25})")));
        const QJsonObject expected =
            obj(R"({"id":"7","categoryId":"3","title":"Été","icon":"","rating":"0.0",)"
                R"("extension":"","addedAt":"0","m3uUrl":"","trailer":"","liked":true,)"
                R"("watched":true,"progress":0.25})");
        QCOMPARE(catalogue.toJson(1), expected);
        QString error;
        QVERIFY(!catalogue.appendJson(obj(R"({"id":"8","icon":5})"), &error));
        QVERIFY(error.contains(QLatin1String("icon")));
        QVERIFY(!catalogue.appendJson(obj(R"({"id":"9","rating5":[1]})")));
        QCOMPARE(catalogue.size(), 2u);
    }

    // Every field, the side tables included, survives append → fields and toJson, and rows do not see each
    // other's values.
    void fieldsRoundTrip()
    {
        ContentModel model;
        model.id = "s1";
        model.categoryId = "9";
        model.title = "Series One";
        model.icon = "http://i/1.png";
        model.rating = "8";
        model.extension = "mp4";
        model.addedAt = "0";
        model.m3uUrl = "http://h/s1";
        model.trailer = "t";
        model.liked = true;
        model.progress = 0.5;
        model.headers = StreamHeaders("Agent/1", "http://ref/", "");
        auto season = std::make_shared<SeasonModel>();
        season->title = "Season 1";
        model.seasons = QList<SeasonPtr>{season};
        model.episods = QList<EpisodPtr>{std::make_shared<EpisodModel>()};

        ContentCatalogue catalogue;
        catalogue.append(model);
        catalogue.append(record("m2", QString(), "9"));
        catalogue.finishAppending();
        const ContentModel back = catalogue.fields(0);
        QCOMPARE((QStringList{back.id, back.categoryId, back.title, back.icon, back.rating, back.extension,
                              back.addedAt, back.m3uUrl, back.trailer}),
                 (QStringList{model.id, model.categoryId, model.title, model.icon, model.rating,
                              model.extension, model.addedAt, model.m3uUrl, model.trailer}));
        QVERIFY(back.liked && !back.watched);
        QCOMPARE(back.progress, 0.5);
        QCOMPARE(back.headers, model.headers);
        const QJsonObject json = catalogue.toJson(0);
        QCOMPARE(json.value("userAgent").toString(), QStringLiteral("Agent/1"));
        QCOMPARE(json.value("seasons").toArray().size(), 1);
        QCOMPARE(json.value("episods").toArray().size(), 1);
        QCOMPARE(catalogue.seasons(0)->first(), season);
        QVERIFY(!catalogue.seasons(1) && !catalogue.episods(1) && catalogue.headers(1).isEmpty());
        QCOMPARE(catalogue.text(1, ContentCatalogue::Title), QString());
        // Bytes that are not UTF-8 are kept as they read, so equal texts stay equal bytes.
        const QByteArray broken("Caf\xe9 \xff", 6);
        const quint32 row = catalogue.append();
        catalogue.setText(row, ContentCatalogue::Title, QByteArrayView(broken));
        QCOMPARE(catalogue.text(row, ContentCatalogue::Title), QString::fromUtf8(broken));
        QVERIFY(catalogue.utf8(row, ContentCatalogue::Title).isValidUtf8());
        QVERIFY(catalogue.sameText(0, 1, ContentCatalogue::CategoryId));
        QVERIFY(!catalogue.sameText(0, 1, ContentCatalogue::Id));
    }

    // Marks change in place and every handle of the row sees them; identity is (catalogue, row).
    void handlesShareTheRecord()
    {
        auto catalogue = std::make_shared<ContentCatalogue>();
        catalogue->append(record("a", "A"));
        catalogue->append(record("b", "B"));
        const ContentRef first(catalogue, 0), same(catalogue, 0), second(catalogue, 1);
        const ContentRef lone = ContentRef::make(record("a", "A"));
        QVERIFY(first == same);
        QVERIFY(!(first == second));
        QVERIFY(!(first == lone)); // equal fields, another record
        QVERIFY(!ContentRef() && first);
        first->setLiked(true);
        first->setProgress(0.75);
        second->setWatched(true);
        QVERIFY(same->liked() && !same->watched());
        QCOMPARE(same->progress(), 0.75);
        QVERIFY(second->watched() && !second->liked());
        first->setLiked(false);
        QVERIFY(!same->liked());
        QCOMPARE(second->title(), QStringLiteral("B"));
    }

    // A list names rows of one catalogue: the leading rows without numbers, any others by number. Both forms
    // read the same records and compare by the rows they name, not by the records' texts.
    void rowLists()
    {
        const ContentList all = contentListOf({record("a", "A"), record("b", "B"), record("c", "C")});
        const auto &catalogue = all.catalogue();
        QVERIFY(all.isLeadingRows());
        QCOMPARE(all.size(), 3);
        QCOMPARE(all[2], ContentRef(catalogue, 2));
        QVERIFY(!all.value(3) && !all.value(-1));

        const ContentList numbered(catalogue, QList<quint32>{0, 1, 2});
        QVERIFY(numbered == all && all == numbered);
        QVERIFY(ContentList(catalogue, 2) != all);
        QVERIFY(ContentList(catalogue, QList<quint32>{2, 1, 0}) != all);
        // The same texts in another catalogue are other records; empty lists are all alike.
        QVERIFY(contentListOf({record("a", "A"), record("b", "B"), record("c", "C")}) != all);
        QVERIFY(ContentList() == ContentList(catalogue, QList<quint32>{}));

        QStringList ids;
        for (const ContentRef &item : all)
            ids.append(item->id());
        QCOMPARE(ids, (QStringList{"a", "b", "c"}));
        const auto found = std::find_if(all.cbegin(), all.cend(), [](const ContentRef &c) { return c.id() == "b"; });
        QCOMPARE(found.index(), 1);

        // A changed copy leaves the original alone; a mark set through it is the shared record's.
        ContentList edited = all;
        edited.removeAt(0);
        edited.insert(2, all[0]);
        QCOMPARE(edited.rows(), (QList<quint32>{1, 2, 0}));
        QCOMPARE(all.size(), 3);
        QVERIFY(all.isLeadingRows());
        QCOMPARE(edited.indexOfRow(0), 2);
        QCOMPARE(all.indexOfRow(0), 0);
        QCOMPARE(all.indexOfRow(3), -1);
        edited[2]->setLiked(true);
        QVERIFY(all[0]->liked());

        ContentList built;
        built.append(all[1]);
        QVERIFY(built.catalogue() == catalogue);
        QCOMPARE(built.first(), all[1]);
    }

    // The folded titles are what QString::toLower gives, ASCII or not, and several threads asking at once
    // get one consistent column.
    void foldedTitles()
    {
        const QStringList titles = {"The MATRIX", "", "ÉCOLE Ölü", "straße", "İstanbul", "ΣΟΦΙΑ", "123 Go!"};
        auto catalogue = std::make_shared<ContentCatalogue>();
        for (int copy = 0; copy < 500; ++copy)
            for (const QString &t : titles)
                catalogue->append(record(QString(), t));
        QList<QFuture<bool>> readers;
        for (int t = 0; t < 4; ++t)
            readers.append(QtConcurrent::run([catalogue, titles] {
                for (quint32 row = 0; row < catalogue->size(); ++row)
                    if (catalogue->foldedTitle(row) != titles[row % titles.size()].toLower())
                        return false;
                return true;
            }));
        for (auto &reader : readers)
            QVERIFY(reader.result());
    }
};

QTEST_GUILESS_MAIN(TestContentCatalogue)
#include "tst_content_catalogue.moc"
