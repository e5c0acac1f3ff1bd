/*
 * Checks the list models the UI binds to against the content and episode blocs, loaded from an M3U
 * playlist that a scripted local HTTP server answers with. The server is set up once; each test
 * gets a new fixture and LockedCategories and loads the catalogue again. The tests check that a
 * like, a watch mark or a progress update reaches a model as dataChanged, rowsInserted or
 * rowsRemoved on the affected rows, and a new sort as one layoutChanged. A reset comes only from a
 * hidden category, a search text that does not narrow, or a reload. The last test loads roles.qml
 * to check that delegates read the same roles.
 */
#include "blocs/parental/locked_categories.h"
#include "catalogue_fixture.h"
#include "channels/channel_list_model.h"
#include "contents/content_list_model.h"
#include "contents/episod_list_model.h"
#include "repositories/storage/store_keys.h"
#include "scripted_http_server.h"
#include "widgets/category_list_model.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

// Imports the statically linked QML plugin so that the engine in qmlDelegatesReadRoles can resolve
// its types.
Q_IMPORT_QML_PLUGIN(MireloPlugin)

namespace {

// Returns the first record whose title matches exactly, so trailing spaces count; qFatal ends the
// whole run when none does.
template <class List> auto byTitle(const List &list, const QString &title)
{
    for (const auto &record : list)
        if (record->title() == title)
            return record;
    qFatal("no record titled %s", qPrintable(title));
}

// A plain overload for ContentList, preferred over the template, that returns a ContentRef.
ContentRef byTitle(const ContentList &list, const QString &title)
{
    for (const ContentRef &record : list)
        if (record->title() == title)
            return record;
    qFatal("no record titled %s", qPrintable(title));
}

// Reads one role of every row as text, so booleans compare as "true"/"false" and counts as digits.
template <class Model> QStringList column(const Model &model, int role)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out.append(model.index(row).data(role).toString());
    return out;
}

// The rows each dataChanged covered, and its roles.
struct Change {
    int first;
    int last;
    QList<int> roles;
};
// dataChanged carries topLeft, bottomRight and roles in that order; only the rows and the role
// list are kept.
QList<Change> changes(const QSignalSpy &spy)
{
    QList<Change> out;
    for (const auto &args : spy)
        out.append({args[0].toModelIndex().row(), args[1].toModelIndex().row(), args[2].value<QList<int>>()});
    return out;
}

} // namespace

class TestListModels : public QObject {
    Q_OBJECT

    std::unique_ptr<CatalogueFixture> f;
    // Made once in initTestCase and kept for every test, while the fixture is rebuilt for each
    // test.
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<LockedCategories> m_locked;

    const ContentState &state() const { return f->contentBloc->state(); }
    // Blocks until the bloc has loaded the playlist from the local server; every call replaces the
    // content lists.
    void load()
    {
        bounded::waitFor(f->contentBloc->loadContents(ProviderAccount::m3u(m_server->base() + "/list.m3u")));
    }

private slots:
    void initTestCase()
    {
        // Live: Info (2), Drama (1). Movies: Action (2), Adult Movies (1), Drama (2, one with an adult
        // title). Series: Drama (Show, two seasons), Kids (Cartoon). "Drama" is one id in all three kinds.
        QFile playlist(testDataPath(QStringLiteral("m3u/catalogue.m3u")));
        QVERIFY(playlist.open(QIODevice::ReadOnly));
        // Answers with status 200, the M3U content type and the file read above.
        m_server = std::make_unique<ScriptedHttpServer>("m3u", nullptr, ScriptedHttpServer::Mode::Answer, 200,
                                                        "audio/x-mpegurl", playlist.readAll());
    }

    void init()
    {
        // A fresh fixture per test keeps likes, watch marks and locks from leaking between tests.
        f = std::make_unique<CatalogueFixture>();
        m_locked = std::make_unique<LockedCategories>(*f->storage);
        load();
        // Five movies is the catalogue described in initTestCase; the tests rely on that.
        QCOMPARE(state().movies.size(), 5);
    }

    void cleanup()
    {
        // LockedCategories was built over the fixture's storage, so it is released first.
        m_locked.reset();
        f.reset();
    }

    void categoryCountsFollowEveryChange()
    {
        CategoryListModel model;
        model.setKind("movie");
        model.setLockedCategories(m_locked.get());
        model.setContentBloc(f->contentBloc.get());
        // Movies start with the pseudo-rows continue-watching and favorites; their counts are 0
        // until something is marked.
        QCOMPARE(column(model, CategoryListModel::CategoryIdRole),
                 (QStringList{"continue-watching", "favorites", "Action", "Adult Movies", "Drama"}));
        QCOMPARE(column(model, CategoryListModel::CountRole), (QStringList{"0", "0", "2", "1", "2"}));
        QCOMPARE(column(model, CategoryListModel::AdultRole),
                 (QStringList{"false", "false", "false", "true", "false"}));
        QCOMPARE(model.count(), 5);
        QCOMPARE(model.indexOfId("Drama"), 4);

        QSignalSpy data(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // Big Film's like touches only the favorites row (1), and only its count role.
        const ContentRef big = byTitle(state().movies, "Big Film");
        bounded::waitFor(f->contentBloc->liked(ContentsType::movie, big->id(), true));
        QCOMPARE(data.size(), 1);
        QCOMPARE(changes(data)[0].first, 1);
        QCOMPARE(changes(data)[0].last, 1);
        QCOMPARE(changes(data)[0].roles, QList<int>{CategoryListModel::CountRole});
        QCOMPARE(model.index(1).data(CategoryListModel::CountRole).toInt(), 1);

        // The search text narrows the grid, never the counts.
        bounded::waitFor(f->contentBloc->searchTitle("zzz"));
        QCOMPARE(model.index(1).data(CategoryListModel::CountRole).toInt(), 1);

        data.clear();
        // A progress mark raises continue-watching (row 0) to 1.
        bounded::waitFor(f->contentBloc->addToContinueMovies(big->id(), 0.4));
        QCOMPARE(data.size(), 1);
        QCOMPARE(changes(data)[0].first, 0);
        QCOMPARE(model.index(0).data(CategoryListModel::CountRole).toInt(), 1);

        // A watch mark: movies have no "recent" row, series do.
        data.clear();
        bounded::waitFor(f->contentBloc->watched(ContentsType::movie, big->id()));
        // Movies have no "recent" row, so a watched movie changes no row of the movie model.
        QCOMPARE(data.size(), 0);
        CategoryListModel series;
        series.setKind("series");
        series.setLockedCategories(m_locked.get());
        series.setContentBloc(f->contentBloc.get());
        QCOMPARE(column(series, CategoryListModel::CategoryIdRole),
                 (QStringList{"recent", "favorites", "Drama", "Kids"}));
        QSignalSpy seriesData(&series, &QAbstractItemModel::dataChanged);
        bounded::waitFor(
            f->contentBloc->watched(ContentsType::series, byTitle(state().series, "Cartoon ")->id()));
        QCOMPARE(seriesData.size(), 1);
        QCOMPARE(series.index(0).data(CategoryListModel::CountRole).toInt(), 1);

        // Clearing the watch lists changes every movie at once: the counts follow, still without a reset.
        f->contentBloc->setPlaylistIdsSource([] { return QStringList{"p1"}; });
        bounded::waitFor(f->contentBloc->clearLocalContent(ContentsType::movie));
        QCOMPARE(model.index(0).data(CategoryListModel::CountRole).toInt(), 0);
        // Favorites stays at 1, so the like survived the clearing; only continue-watching dropped.
        QCOMPARE(model.index(1).data(CategoryListModel::CountRole).toInt(), 1);
        QCOMPARE(reset.size(), 0);

        // A hidden category goes (a reset); the rows of the other kinds with that id go too.
        m_locked->lock({"Drama"});
        QCOMPARE(reset.size(), 1);
        QCOMPARE(model.indexOfId("Drama"), -1);
        // The series model, bound to the same LockedCategories, loses its "Drama" row too.
        QCOMPARE(series.indexOfId("Drama"), -1);
        QCOMPARE(model.count(), 4);

        // A replaced list resets.
        load();
        QVERIFY(reset.size() >= 2);
        // After the reload, favorites is still 1 and Drama stays hidden, leaving four rows.
        QCOMPARE(column(model, CategoryListModel::CountRole), (QStringList{"0", "1", "2", "1"}));
    }

    void contentRowsChangeOneAtATime()
    {
        ContentListModel model;
        model.setKind("movie");
        model.setLockedCategories(m_locked.get());
        model.setContentBloc(f->contentBloc.get());
        model.setCategoryId("Drama");
        // Stored order first, then A - Z (index 2). The adult flag is set only on the title with
        // "XXX".
        QCOMPARE(column(model, ContentListModel::TitleRole), (QStringList{"Quiet XXX Story", "Calm Film"}));
        QCOMPARE(column(model, ContentListModel::AdultRole), (QStringList{"true", "false"}));
        model.setSortIndex(2);
        QCOMPARE(column(model, ContentListModel::TitleRole), (QStringList{"Calm Film", "Quiet XXX Story"}));

        QSignalSpy data(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        const ContentRef quiet = byTitle(state().movies, "Quiet XXX Story");
        bounded::waitFor(f->contentBloc->liked(ContentsType::movie, quiet->id(), true));
        QCOMPARE(data.size(), 1);
        // After the A - Z sort Quiet XXX Story is row 1, the only row the like changes.
        QCOMPARE(changes(data)[0].first, 1);
        QCOMPARE(changes(data)[0].last, 1);
        QVERIFY(model.index(1).data(ContentListModel::LikedRole).toBool());
        bounded::waitFor(f->contentBloc->addToContinueMovies(quiet->id(), 0.55));
        QCOMPARE(data.size(), 2);
        QCOMPARE(model.index(1).data(ContentListModel::ProgressRole).toDouble(), 0.55);
        QCOMPARE(reset.size(), 0);

        // The search text of the state narrows the rows (an input: a reset).
        bounded::waitFor(f->contentBloc->searchTitle("CALM"));
        QCOMPARE(column(model, ContentListModel::TitleRole), QStringList{"Calm Film"});
        // Narrowing the rows through the bloc's search text counts as one reset.
        QCOMPARE(reset.size(), 1);

        load(); // a replaced list (and loading empties the search text)
        QVERIFY(reset.size() >= 2);
        // Both Drama movies are back because loading empties the search text.
        QCOMPARE(model.count(), 2);
    }

    void favoritesViewInsertsAndRemovesOneRow()
    {
        ContentListModel model;
        model.setKind("movie");
        model.setLockedCategories(m_locked.get());
        model.setContentBloc(f->contentBloc.get());
        model.setCategoryId("favorites");
        QCOMPARE(model.count(), 0);

        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        const ContentRef big = byTitle(state().movies, "Big Film");
        const ContentRef night = byTitle(state().movies, "Night Film");
        bounded::waitFor(f->contentBloc->liked(ContentsType::movie, night->id(), true));
        bounded::waitFor(f->contentBloc->liked(ContentsType::movie, big->id(), true));
        QCOMPARE(inserted.size(), 2);
        // rowsInserted's second argument is the first new row. Big Film precedes Night Film in the
        // list, so it is inserted at 0 though liked second.
        QCOMPARE(inserted[1][1].toInt(), 0); // in the list's order: Big Film comes first
        QCOMPARE(column(model, ContentListModel::TitleRole), (QStringList{"Big Film", "Night Film"}));
        // The own category's adult title travels with the item into the pseudo-category.
        QCOMPARE(column(model, ContentListModel::CategoryAdultRole), (QStringList{"false", "true"}));

        bounded::waitFor(f->contentBloc->liked(ContentsType::movie, big->id(), false));
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed[0][1].toInt(), 0);
        QCOMPARE(column(model, ContentListModel::TitleRole), QStringList{"Night Film"});
        QCOMPARE(reset.size(), 0);

        // Items of a hidden category leave the pseudo-categories as well.
        m_locked->lock({"Adult Movies"});
        // Locking the category removes Night Film from favorites; selecting the locked category
        // shows nothing either.
        QCOMPARE(model.count(), 0);
        model.setCategoryId("Adult Movies");
        QCOMPARE(model.count(), 0);
    }

    // Another sort moves the rows (one layout change: the grid keeps its cards); a longer search text keeps
    // the rows that still match, and changes nothing while every row does; a different text starts over.
    void sortMovesRowsAndSearchNarrows()
    {
        ContentListModel model;
        model.setKind("movie");
        model.setLockedCategories(m_locked.get());
        model.setContentBloc(f->contentBloc.get());
        model.setCategoryId("all");
        QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // Z - A moves the same rows, so the model signals one layoutChanged and no reset.
        model.setSortIndex(3);
        const QStringList zToA{"Quiet XXX Story", "Night Film", "Calm Film", "Big Film", "Another Film"};
        QCOMPARE(column(model, ContentListModel::TitleRole), zToA);
        QCOMPARE(layout.size(), 1);
        QCOMPARE(reset.size(), 0);

        const QStringList films{"Night Film", "Calm Film", "Big Film", "Another Film"};
        bounded::waitFor(f->contentBloc->searchTitle("FILM"));
        QCOMPARE(column(model, ContentListModel::TitleRole), films);
        QCOMPARE(reset.size(), 1);
        // " film" lies within every row still shown (case aside), so the rows and the reset count
        // stay as they were.
        bounded::waitFor(f->contentBloc->searchTitle(" film"));
        QCOMPARE(column(model, ContentListModel::TitleRole), films);
        QCOMPARE(reset.size(), 1);
        // "big" is not a longer form of the previous text, so the model starts over with a second
        // reset.
        bounded::waitFor(f->contentBloc->searchTitle("big"));
        QCOMPARE(column(model, ContentListModel::TitleRole), QStringList{"Big Film"});
        QCOMPARE(reset.size(), 2);
        bounded::waitFor(f->contentBloc->searchTitle(""));
        QCOMPARE(column(model, ContentListModel::TitleRole), zToA);
    }

    void channelRows()
    {
        // Marked before the model exists, so "recent" shows News Two as soon as it is bound.
        bounded::waitFor(
            f->contentBloc->watched(ContentsType::channel, byTitle(state().channels, "News Two")->id()));
        ChannelListModel model;
        // The channel model reads the stored sort type from this storage.
        model.setStorage(f->storage.get());
        model.setLockedCategories(m_locked.get());
        model.setContentBloc(f->contentBloc.get());
        model.setCategoryId("recent");
        QCOMPARE(column(model, ChannelListModel::TitleRole), QStringList{"News Two"});

        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy data(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // A watch mark stores the channel; "recent" follows in channel order and renumbers the rows after it.
        bounded::waitFor(
            f->contentBloc->watched(ContentsType::channel, byTitle(state().channels, "News One")->id()));
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(column(model, ChannelListModel::TitleRole), (QStringList{"News One", "News Two"}));
        QCOMPARE(column(model, ChannelListModel::NumberRole), (QStringList{"1", "2"}));
        const QList<Change> told = changes(data);
        // Some dataChanged must cover row 1 with NumberRole, since News Two moved from number 1 to
        // 2.
        QVERIFY(std::any_of(told.cbegin(), told.cend(), [](const Change &c) {
            return c.first <= 1 && c.last >= 1 && c.roles.contains(ChannelListModel::NumberRole);
        }));
        QCOMPARE(reset.size(), 0);

        model.setCategoryId("Info");
        // Cleared after the category switch, so only the like's signals are counted below.
        data.clear();
        reset.clear();
        const ChannelRef two = byTitle(state().channels, "News Two");
        bounded::waitFor(f->contentBloc->liked(ContentsType::channel, two->id(), true));
        QCOMPARE(data.size(), 1);
        QCOMPARE(changes(data)[0].first, 1);
        QCOMPARE(changes(data)[0].last, 1);
        QVERIFY(model.index(1).data(ChannelListModel::LikedRole).toBool());
        QCOMPARE(reset.size(), 0);

        // The stored sort type is read again on reload.
        f->storage->saveCoreData(store_keys::sortChannelType, "z-a");
        // reload reads the stored sort type again; the new value does nothing until then.
        model.reload();
        QCOMPARE(column(model, ChannelListModel::TitleRole), (QStringList{"News Two", "News One"}));

        // A liked channel of a hidden category shows under no category.
        const ChannelRef drama = byTitle(state().channels, "Drama Live");
        bounded::waitFor(f->contentBloc->liked(ContentsType::channel, drama->id(), true));
        model.setCategoryId("favorites");
        // Also in z-a order. Drama Live's category is locked next, which takes it out of
        // favorites.
        QCOMPARE(column(model, ChannelListModel::TitleRole), (QStringList{"News Two", "Drama Live"})); // z-a
        m_locked->lock({"Drama"});
        QCOMPARE(column(model, ChannelListModel::TitleRole), QStringList{"News Two"});
    }

    void episodesOfTheSelectedSeason()
    {
        const ContentRef show = byTitle(state().series, "Show ");
        EpisodListModel model;
        model.setEpisodsBloc(f->episodsBloc.get());
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // An empty second argument; the model takes a reset for the loaded episodes, which are
        // those of the first season.
        bounded::waitFor(f->episodsBloc->loadEpisods(show, {}));
        QVERIFY(reset.size() >= 1);
        QCOMPARE(column(model, EpisodListModel::TitleRole), (QStringList{"Show S01 E01", "Show S01 E02"}));

        QSignalSpy data(&model, &QAbstractItemModel::dataChanged);
        reset.clear();
        const QString second = model.idAt(1);
        // The watch mark joins the show id and the episode id with "-", the progress mark below
        // joins them with ":".
        bounded::waitFor(f->episodsBloc->watched(show->id() + "-" + second));
        QCOMPARE(data.size(), 1);
        QCOMPARE(changes(data)[0].first, 1);
        QVERIFY(model.index(1).data(EpisodListModel::WatchedRole).toBool());
        bounded::waitFor(f->episodsBloc->addToContinueEpisods(show->id() + ":" + second, 0.4));
        QCOMPARE(data.size(), 2);
        QCOMPARE(model.index(1).data(EpisodListModel::ProgressRole).toDouble(), 0.4);
        QCOMPARE(reset.size(), 0);

        // "e02" matches "E02", so the episode search ignores case.
        bounded::waitFor(f->episodsBloc->searchTitle("e02"));
        QCOMPARE(column(model, EpisodListModel::TitleRole), QStringList{"Show S01 E02"});
        bounded::waitFor(f->episodsBloc->searchTitle(""));
        // The search is cleared first, so the season switch shows the whole second season.
        bounded::waitFor(f->episodsBloc->selectEpisod(true, 1));
        QCOMPARE(column(model, EpisodListModel::TitleRole), QStringList{"Show S02 E01"});
        bounded::waitFor(f->episodsBloc->clear());
        QCOMPARE(model.count(), 0);
    }

    // Delegates read the roles through typed required properties, and a like updates the one card in place.
    void qmlDelegatesReadRoles()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine, QUrl::fromLocalFile(QFINDTESTDATA("roles.qml")));
        // The QML root gets the bloc and the locks as initial properties and is owned here;
        // QVERIFY2 prints the component's errors if it fails to create.
        std::unique_ptr<QObject> root(component.createWithInitialProperties(
            {{"contentBloc", QVariant::fromValue(f->contentBloc.get())},
             {"lockedCategories", QVariant::fromValue(m_locked.get())}}));
        QVERIFY2(root, qPrintable(component.errorString()));
        // Collects the names of the root's child items that start with the prefix, without the
        // prefix; each name joins its delegate's fields with "|". The root must be a QQuickItem
        // for the cast.
        const auto rows = [&](const QString &prefix) {
            QStringList names;
            for (QQuickItem *child : qobject_cast<QQuickItem *>(root.get())->childItems())
                if (child->objectName().startsWith(prefix))
                    names.append(child->objectName().mid(prefix.size()));
            return names;
        };
        QCOMPARE(rows("category|"), (QStringList{"continue-watching|Continue Watching Movies|0|false",
                                                 "favorites|Favorites|0|false", "Action|Action|2|false",
                                                 "Adult Movies|Adult Movies|1|true", "Drama|Drama|2|false"}));
        QCOMPARE(rows("card|"), (QStringList{"Calm Film|false|false|0|false|false",
                                             "Quiet XXX Story|false|false|0|true|false"}));
        bounded::waitFor(
            f->contentBloc->liked(ContentsType::movie, byTitle(state().movies, "Calm Film")->id(), true));
        // Only the Calm Film card changes, its second field turning true, and the favorites
        // category row counts 1.
        QCOMPARE(rows("card|").value(0), QString("Calm Film|true|false|0|false|false"));
        QCOMPARE(rows("category|").value(1), QString("favorites|Favorites|1|false"));
    }
};

// QTEST_MAIN builds a full application object, as the QML items in qmlDelegatesReadRoles need.
QTEST_MAIN(TestListModels)
#include "tst_list_models.moc"
