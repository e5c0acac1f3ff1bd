#include "blocs/content/content_filter.h"
#include "blocs/parental/locked_categories.h"
#include "catalogue_fixture.h"
#include "contents/content_detail_controller.h"
#include "contents/content_screen_controller.h"
#include "scripted_http_server.h"

#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace content_filter;

namespace {

ContentModel item(const QString &id, const QString &addedAt, const QString &rating)
{
    ContentModel c;
    c.id = id;
    c.title = id;
    c.addedAt = addedAt;
    c.rating = rating;
    return c;
}

QStringList idsOf(const ContentList &list)
{
    QStringList out;
    for (const auto &record : list)
        out.append(record->id());
    return out;
}

QString categoryIdTitled(const QList<CategoryPtr> &categories, const QString &title)
{
    for (const CategoryPtr &c : categories)
        if (c->title == title)
            return c->id;
    return {};
}

} // namespace

// The browser's and the detail screen's rules without a window: values that are not numbers in the sort
// keys, the default category, the selection per kind, the open guard and the reading of a details answer.
class TestContentRules : public QObject {
    Q_OBJECT

    std::unique_ptr<CatalogueFixture> f;
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<LockedCategories> m_locked;

    const ContentState &state() const { return f->contentBloc->state(); }

private slots:
    void initTestCase()
    {
        // Movies: Action, Adult Movies, Drama after the two flag categories; series: Drama, Kids.
        QFile playlist(testDataPath(QStringLiteral("m3u/catalogue.m3u")));
        QVERIFY(playlist.open(QIODevice::ReadOnly));
        m_server = std::make_unique<ScriptedHttpServer>("m3u", nullptr, ScriptedHttpServer::Mode::Answer, 200,
                                                        "audio/x-mpegurl", playlist.readAll());
    }

    void init()
    {
        f = std::make_unique<CatalogueFixture>();
        m_locked = std::make_unique<LockedCategories>(*f->storage);
        bounded::waitFor(f->contentBloc->loadContents(ProviderAccount::m3u(m_server->base() + "/list.m3u")));
        QCOMPARE(state().movieCategories.size(), 5);
    }

    void cleanup()
    {
        m_locked.reset();
        f.reset();
    }

    // An "added" time that is not a whole number sorts as 0, and so does a rating that is not a number.
    void keysThatAreNotNumbers_data()
    {
        QTest::addColumn<int>("sortIndex");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("Added") << 1 << QStringList{"fraction", "word", "b", "a"};
        QTest::newRow("Rating") << 4 << QStringList{"a", "b", "fraction", "word"};
    }
    void keysThatAreNotNumbers()
    {
        QFETCH(int, sortIndex);
        QFETCH(QStringList, expected);
        ContentList items = contentListOf({item("a", "100", "7.5"), item("fraction", "90.5", ""),
                                           item("b", "20", "1"), item("word", "soon", "good")});
        sortContents(items, sortOrderAt(sortIndex));
        // Equal keys keep their order.
        QCOMPARE(idsOf(items), expected);
    }

    void defaultCategoryPosition_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("position");
        QTest::newRow("empty") << 0 << -1;
        QTest::newRow("one") << 1 << 0;
        QTest::newRow("two: the first") << 2 << 0;
        QTest::newRow("three: the third") << 3 << 2;
        QTest::newRow("many") << 40 << 2;
    }
    void defaultCategoryPosition()
    {
        QFETCH(int, count);
        QFETCH(int, position);
        QCOMPARE(content_filter::defaultCategoryPosition(count), position);
    }

    // Before a pick the grid shows the third visible entry with no row marked; hiding categories moves the
    // default, down to the first entry of a short list. Each kind keeps its own pick and highlight; the sort
    // is shared and resets the highlight.
    void selectionPerKind()
    {
        ContentScreenController c;
        c.setLockedCategories(m_locked.get());
        c.setContentBloc(f->contentBloc.get());
        c.setKind("movie");
        const QString action = categoryIdTitled(state().movieCategories, "Action");
        const QString adult = categoryIdTitled(state().movieCategories, "Adult Movies");
        const QString drama = categoryIdTitled(state().movieCategories, "Drama");
        QCOMPARE(c.categoryIndex(), -1);
        QCOMPARE(c.categoryId(), action);

        QSignalSpy selection(&c, &ContentScreenController::selectionChanged);
        m_locked->lock({action});
        QCOMPARE(c.categoryId(), adult);
        QVERIFY(c.categoryAdult());
        QVERIFY(!c.openingAsksPin(true, false)); // inside an adult category nothing more is asked
        m_locked->lock({action, adult, drama});
        QCOMPARE(c.categoryId(), state().movieCategories.first()->id); // two left: the first
        QVERIFY(c.openingAsksPin(true, false));
        QVERIFY(c.openingAsksPin(false, true));
        QVERIFY(!c.openingAsksPin(false, false));
        QCOMPARE(selection.size(), 2); // told once per change of the shown category
        m_locked->lock({});

        c.selectCategory(4, drama);
        c.setHighlightedIndex(1);
        c.setKind("series");
        QCOMPARE(c.categoryIndex(), -1);
        QCOMPARE(c.highlightedIndex(), -1);
        QCOMPARE(c.categoryId(), categoryIdTitled(state().seriesCategories, "Drama"));
        c.setHighlightedIndex(0);
        c.setSort(3);
        QCOMPARE(c.highlightedIndex(), -1);
        QCOMPARE(c.sortLabel(), QStringLiteral("Z - A"));

        c.setKind("movie");
        QCOMPARE(c.categoryIndex(), 4);
        QCOMPARE(c.categoryId(), drama);
        QCOMPARE(c.highlightedIndex(), 1);
        QCOMPARE(c.sortIndex(), 3);
    }

    // One detail screen at a time, until it is closed.
    void openGuard()
    {
        ContentScreenController c;
        QVERIFY(c.beginOpening());
        QVERIFY(!c.beginOpening());
        c.detailClosed();
        QVERIFY(c.beginOpening());
    }

    // Fields are read in screen order; a value of the wrong type stops there and the fields read before
    // it keep their new values. Without "info" nothing changes.
    void readingDetails_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("fields"); // plot, trailer, release date, cast, duration, director

        const QStringList kept{"old plot", "old trailer", "", "", "", ""};
        QTest::newRow("no answer") << QByteArray("{}") << true << kept;
        QTest::newRow("no info") << QByteArray(R"({"episodes":{}})") << true << kept;
        QTest::newRow("every field") << QByteArray(R"({"info":{"description":"D","plot":"P",
            "youtube_trailer":"t1","releasedate":"2020","cast":"C","duration":"01:00","director":"Di"}})")
                                     << true << QStringList{"D", "t1", "2020", "C", "01:00", "Di"};
        QTest::newRow("second keys, missing ones empty")
            << QByteArray(R"({"info":{"plot":"P","releaseDate":"2021","director":null}})") << true
            << QStringList{"P", "", "2021", "", "", ""};
        QTest::newRow("wrong type midway")
            << QByteArray(R"({"info":{"plot":"P","youtube_trailer":"t","releasedate":"2020","cast":["x"],
                "duration":"9","director":"Z"}})")
            << false << QStringList{"P", "t", "2020", "", "", ""};
        QTest::newRow("info not a map") << QByteArray(R"({"info":[1]})") << false << kept;
    }
    void readingDetails()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, ok);
        QFETCH(QStringList, fields);
        ContentDetails details{"old plot", "old trailer", {}, {}, {}, {}};
        QCOMPARE(details.apply(provider_details::readMovie(answer).info), ok);
        QCOMPARE((QStringList{details.plot, details.trailer, details.releaseDate, details.cast,
                              details.duration, details.director}),
                 fields);
    }
};

QTEST_GUILESS_MAIN(TestContentRules)
#include "tst_content_rules.moc"
