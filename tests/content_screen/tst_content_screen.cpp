#include "window_test.h"

#include "app/my_app.h"
#include "app/navigator.h"
#include "app/service_registration.h"
#include "app/service_registry.h"
#include "contents/content_detail_controller.h"
#include "contents/content_screen_controller.h"
#include "player/mpv_player.h"
#include "player/mpv_setup.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"
#include "repositories/storage/user_marks.h"
#include "shared/config/app_values.h"
#include "wait.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(MireloPlugin)
Q_IMPORT_QML_PLUGIN(Mirelo_PlayerPlugin)

namespace {

constexpr std::chrono::milliseconds kWait{30000};

QString text(QQuickItem *item, const char *property = "text")
{
    return item ? item->property(property).toString() : QString();
}

} // namespace

// Receives the addresses the program hands to the desktop's browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.append(url); }
};

// The movie and series browser and the detail screen in the program's own window, against the provider
// simulator with its video-on-demand variety: 60 movies in two plain categories (two titles with "XXX"),
// movie 1000 with a trailer, 1001 without, 1007 with a details answer of the wrong type; series 1 with
// seasons of 7, 10 and 4 episodes.
class TestContentScreen : public WindowTest {
    Q_OBJECT

    UrlCatcher m_browser;

    QQuickItem *browser() const { return find("contentScreen"); }
    ContentScreenController *browserController() const
    {
        return browser() ? browser()->property("controller").value<ContentScreenController *>() : nullptr;
    }
    QQuickItem *grid() const { return find("contentGrid"); }
    int gridCount() const { return grid() ? grid()->property("count").toInt() : -1; }

    // The card of the grid at `row`, once the view has built it.
    QQuickItem *card(int row) const
    {
        if (!grid())
            return nullptr;
        QQuickItem *content = grid()->property("contentItem").value<QQuickItem *>();
        for (QQuickItem *child : content->childItems())
            if (child->property("index").toInt() == row && child->property("contentId").isValid() &&
                child->isVisible())
                return child;
        return nullptr;
    }
    QQuickItem *cardOf(const QString &contentId) const
    {
        QQuickItem *content = grid()->property("contentItem").value<QQuickItem *>();
        for (QQuickItem *child : content->childItems())
            if (child->property("contentId").toString() == contentId && child->isVisible())
                return child;
        return nullptr;
    }

    QQuickItem *detail() const
    {
        QQuickItem *page = topPage();
        return page && page->objectName() == QLatin1String("contentDetailScreen") ? page : nullptr;
    }
    ContentDetailController *detailController() const
    {
        return detail() ? detail()->property("controller").value<ContentDetailController *>() : nullptr;
    }

    // A picture of the window into $MIRELO_SHOTS_DIR (or $MIRELO_CONTENT_SHOTS), when set, for looking at the
    // screens.
    void shoot(const QString &name)
    {
        QString folder = qEnvironmentVariable("MIRELO_SHOTS_DIR");
        if (folder.isEmpty())
            folder = qEnvironmentVariable("MIRELO_CONTENT_SHOTS");
        if (!folder.isEmpty())
            QVERIFY(m_window->grabWindow().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

    // Presses a button from the keyboard. (Under QTest, taps on buttons that sit outside a popup or a
    // flickable view do not arrive in this window, while hovers do; the keyboard is the user's other way.)
    void activate(const QString &name)
    {
        QQuickItem *button = find(name);
        QVERIFY2(button, qPrintable(name));
        button->forceActiveFocus();
        key(Qt::Key_Return);
    }

    void openBrowser(int section)
    {
        // The section buttons' own behaviour belongs to the home screen's tests.
        QVERIFY(QMetaObject::invokeMethod(find("homeScreen"), "onClick", Q_ARG(QVariant, section)));
        QVERIFY(waitUntil([&] { return browser() && gridCount() > 0; }, kWait));
    }

    // Opens the detail page of an item and waits for its details.
    void openDetail(const QString &kind, const QString &id)
    {
        QVERIFY(atHome());
        navigator()->openContentDetail(kind, id);
        QVERIFY(waitUntil([&] { return detailController() && !detailController()->loading(); }, kWait));
        QCOMPARE(detailController()->contentId(), id);
    }

    // Opens a card from the keyboard, as Enter on the focused card does.
    void openCard(QQuickItem *card)
    {
        QVERIFY(card);
        card->forceActiveFocus();
        key(Qt::Key_Return);
    }

    // The detail page's arrows, as the arrow images call them.
    void skip(bool forward)
    {
        QVERIFY(QMetaObject::invokeMethod(detail(), "skipEpisods", Q_ARG(QVariant, forward)));
    }

    // Episode button `index` lies wholly inside the visible part of the episode row.
    bool episodInSight(int index) const
    {
        QQuickItem *row = find("episodRow");
        QQuickItem *button = find(QStringLiteral("episodButton%1").arg(index));
        if (!row || !button)
            return false;
        const QRectF box = button->mapRectToItem(row, QRectF(0, 0, button->width(), button->height()));
        return box.left() >= -0.5 && box.right() <= row->width() + 0.5;
    }

    void leaveDetail()
    {
        key(Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return atHome(); }, kWait));
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("mirelo"));
        QString error;
        QVERIFY2(prepareMpv(&error), qPrintable(error));
        QVERIFY(m_provider.start({"--media", qEnvironmentVariable("MIRELO_MEDIA_DIR"), "--movies", "60",
                                  "--series", "3", "--seasons", "3", "--episodes", "7", "--vod-variety"}));
        const QString failure =
            loadSignedIn(QStringLiteral("[trailer]\nbaseUrl=https://trailers.invalid/watch?v=\n"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_browser, "open");
        showQmlWarnings();
        QVERIFY(showWindow());
        bounded::waitFor(contentBloc().loadContents(m_provider.account()));
        QCOMPARE(contentBloc().state().movies.size(), 60);
        navigator()->openHome();
        QVERIFY(waitUntil([&] { return atHome(); }, kWait));
    }

    // Whatever a test left open goes, so that the next one starts on the home page.
    void cleanup()
    {
        while (navigator()->depth() > 1)
            navigator()->goBack();
        QVERIFY(waitUntil([&] { return atHome(); }, kWait));
    }

    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    // With no category picked the grid shows every movie and no row is marked; choosing "Z - A" while a card
    // is highlighted removes the highlight and reorders the grid.
    void browseAndSort()
    {
        openBrowser(1);
        QCOMPARE(browserController()->categoryIndex(), -1);
        QCOMPARE(browserController()->categoryId(), QStringLiteral("all"));
        QVERIFY(waitUntil([&] { return gridCount() == 60; }, kWait));
        for (QQuickItem *row : ui().findAll("categoryTitle"))
            QVERIFY(!row->parentItem()->parentItem()->property("selected").toBool());

        QVERIFY(waitUntil([&] { return card(2) != nullptr; }, kWait));
        const QPointF centre = card(2)->mapToScene(QPointF(card(2)->width() / 2, card(2)->height() / 2));
        QTest::mouseMove(m_window, centre.toPoint());
        QVERIFY(waitUntil([&] { return browserController()->highlightedIndex() == 2; }, kWait));
        QVERIFY(card(2)->property("highlighted").toBool());

        activate("sortButton");
        QVERIFY(waitUntil([&] { return find("sortOption3") != nullptr; }, kWait));
        ui().click(find("sortOption3"));
        QVERIFY(waitUntil([&] { return !find("sortDialog"); }, kWait));
        QCOMPARE(browserController()->sortLabel(), QStringLiteral("Z - A"));
        QCOMPARE(browserController()->highlightedIndex(), -1);
        QVERIFY(waitUntil([&] { return card(0) != nullptr; }, kWait));
        QString last;
        for (const ContentRef &movie : contentBloc().state().movies)
            last = std::max(last, movie->title().toLower());
        QCOMPARE(text(card(0), "title").toLower(), last);
        shoot(QStringLiteral("grid-z-a"));
        browserController()->setSort(0);
    }

    // A card titled "XXX" in a plain category asks for the PIN; cancelling opens nothing.
    void adultTitleAsksForThePin()
    {
        openBrowser(1);
        ui().type(find("contentSearch"), QStringLiteral("xxx"));
        QVERIFY(waitUntil([&] { return gridCount() == 2 && card(0); }, kWait));
        QVERIFY(text(card(0), "title").contains(QStringLiteral("XXX")));
        openCard(card(0));
        QVERIFY(waitUntil([&] { return find("pinField") != nullptr; }, kWait));
        ui().click(find("pinCancel"));
        QVERIFY(waitUntil([&] { return !find("pinField"); }, kWait));
        QVERIFY(atHome());
        // Escape on the home page clears the search and stays.
        browser()->forceActiveFocus();
        key(Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return gridCount() == 60; }, kWait));
        QCOMPARE(contentBloc().state().searchTitle, QString());
        QVERIFY(atHome());
    }

    // A double click opens one detail page; once it is closed a card opens again.
    void doubleClickOpensOnePage()
    {
        openBrowser(1);
        QVERIFY(waitUntil([&] { return card(1) != nullptr; }, kWait));
        // Two openings in a row, as two quick clicks make them.
        const QVariant cell = QVariant::fromValue(card(1));
        QQuickItem *screen = browser();
        QVERIFY(QMetaObject::invokeMethod(screen, "openCard", Q_ARG(QVariant, cell)));
        QVERIFY(QMetaObject::invokeMethod(screen, "openCard", Q_ARG(QVariant, cell)));
        QVERIFY(waitUntil([&] { return detailController() && !detailController()->loading(); }, kWait));
        QCOMPARE(navigator()->depth(), 2);
        leaveDetail();
        QVERIFY(!browserController()->detailOpen());
        openCard(card(1));
        QVERIFY(waitUntil([&] { return detail() != nullptr; }, kWait));
        leaveDetail();
    }

    // A movie without trailer has Watch Movie and the favourite button; two presses of the favourite send two
    // changes and end where they began. A trailer opens the configured page with the id.
    void movieDetail()
    {
        openDetail("movie", "1001");
        QVERIFY(find("watchMovieButton"));
        QVERIFY(!find("watchTrailerButton"));
        QVERIFY(find("favoriteButton"));
        QCOMPARE(text(find("favoriteButton"), "title"), QStringLiteral("Add Favorite"));
        QVERIFY(!text(find("detailPlot")).isEmpty());
        shoot(QStringLiteral("movie-detail"));
        QSignalSpy changes(&contentBloc(), &ContentBloc::recordsChanged);
        activate("favoriteButton");
        QCOMPARE(text(find("favoriteButton"), "title"), QStringLiteral("Remove Favorite"));
        activate("favoriteButton");
        QVERIFY(waitUntil([&] { return changes.size() == 2; }, kWait));
        QCOMPARE(text(find("favoriteButton"), "title"), QStringLiteral("Add Favorite"));
        QVERIFY(!ServiceRegistry::instance()
                     .get<StorageRepository>()
                     .marks()
                     .liked(ContentsType::movie)
                     .contains(QStringLiteral("1001")));
        leaveDetail();

        openDetail("movie", "1000");
        QVERIFY(find("watchTrailerButton"));
        activate("watchTrailerButton");
        QCOMPARE(m_browser.urls, QList<QUrl>{QUrl("https://trailers.invalid/watch?v=demo-trailer-0")});
        leaveDetail();
    }

    // A details answer with a value of the wrong type shows the toast; what was read before it stays.
    void wrongTypeShowsTheToast()
    {
        openDetail("movie", "1007");
        QVERIFY(waitUntil([&] { return text(find("toastText")) == "Failed to load the details"; }, kWait));
        QVERIFY(!detailController()->plot().isEmpty());
        QVERIFY(detailController()->cast().isEmpty());
        leaveDetail();
    }

    // A series has no Watch Movie. Pages of four with arrows that stop at both ends; another season starts
    // at its first page; labels come from list positions. Leaving empties the episodes state.
    void seriesDetail()
    {
        openDetail("series", "1");
        QVERIFY(waitUntil([&] { return detailController()->seasonTitles().size() == 3; }, kWait));
        QVERIFY(!find("watchMovieButton"));
        QVERIFY(find("favoriteButton"));
        ContentDetailController *c = detailController();
        QCOMPARE(c->pageCount(), 2); // 7 episodes
        // One step of the arrows brings the first episode not yet shown to the front: the fourth, when three
        // show (the third cut by a few pixels).
        QVERIFY(waitUntil([&] { return episodInSight(0) && episodInSight(1); }, kWait));
        QVERIFY(!episodInSight(3));
        skip(true);
        QCOMPARE(c->page(), 1);
        QVERIFY(waitUntil([&] { return episodInSight(3) && !episodInSight(2); }, kWait));
        skip(true);
        QCOMPARE(c->page(), 1);
        skip(false);
        skip(false);
        QCOMPARE(c->page(), 0);
        skip(true);

        activate("seasonButton");
        QVERIFY(waitUntil([&] { return find("seasonOption1") != nullptr; }, kWait));
        ui().click(find("seasonOption1"));
        QVERIFY(waitUntil([&] { return c->selectedSeasonIndex() == 1 && c->pageCount() == 3; }, kWait));
        QCOMPARE(c->page(), 0);
        const QString label = c->title() + QStringLiteral(" S02E07");
        QCOMPARE(c->episodLabel(6), label);
        QVERIFY(
            waitUntil([&] { return text(find("episodButton0"), "title") == c->title() + " S02E01"; }, kWait));
        for (int i = 0; i < 3; ++i)
            skip(true);
        QCOMPARE(c->page(), 2);
        shoot(QStringLiteral("series-detail"));
        QVERIFY(waitUntil(
            [&] { return find("episodButton6") && text(find("episodButton6"), "title") == label; }, kWait));
        leaveDetail();
        QVERIFY(waitUntil([&] { return episodsBloc().state().seasons.isEmpty(); }, kWait));
    }

    // Played to about half way from the detail page, the card shows its bar and "continue-watching" counts
    // it, as soon as the pages are left.
    void playFromTheDetailPage()
    {
        openBrowser(1);
        QVERIFY(waitUntil([&] { return cardOf("1002") != nullptr; }, kWait));
        QVERIFY(!cardOf("1002")->property("progress").toDouble());
        const ContentRef movie = contentBloc().state().movies.at(2);
        QCOMPARE(movie->id(), QStringLiteral("1002"));
        openCard(cardOf("1002"));
        QVERIFY(waitUntil([&] { return detailController() && !detailController()->loading(); }, kWait));
        activate("watchMovieButton");
        QVERIFY(waitUntil([&] { return topPage()->objectName() == QLatin1String("playerScreen"); }, kWait));
        MpvPlayer *player = topPage()->property("player").value<MpvPlayer *>();
        QVERIFY(waitUntil([&] { return player->position() > 0.3; }, kWait));
        player->pause();
        player->seek(30.5);
        QVERIFY(waitUntil([&] { return qAbs(player->position() - 30.5) < 0.3; }, kWait));
        key(Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return detail() != nullptr; }, kWait));
        leaveDetail();
        QVERIFY(waitUntil([&] { return movie->progress() > 0.45 && movie->progress() < 0.55; }, kWait));
        QVERIFY(waitUntil(
            [&] { return cardOf("1002") && cardOf("1002")->property("progress").toDouble() > 0.45; }, kWait));
        QVERIFY(find("progressBar"));
        // "continue-watching" is the first movie category of a provider.
        QVERIFY(waitUntil([&] { return text(find("categoryCount")) == QLatin1String("1"); }, kWait));
    }

    // A film played to its end by keys goes back to its detail page (not a "no signal" picture); it is stored
    // as watched, its resume entry is gone, and its card shows the watched mark.
    void filmEndBackOnItsPage()
    {
        openBrowser(1);
        QVERIFY(waitUntil([&] { return cardOf("1004") != nullptr; }, kWait));
        bounded::waitFor(contentBloc().addToContinueMovies(QStringLiteral("1004"), 0.1));
        const ContentRef movie = contentBloc().state().movies.at(4);
        QCOMPARE(movie->id(), QStringLiteral("1004"));
        QVERIFY(!movie->watched());
        // Along the grid by keys to its card.
        grid()->forceActiveFocus();
        key(Qt::Key_Home);
        for (int step = 0; step < 10 && card(grid()->property("currentIndex").toInt()) != cardOf("1004"); ++step)
            key(Qt::Key_Right);
        QCOMPARE(card(grid()->property("currentIndex").toInt()), cardOf("1004"));
        key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return detailController() && !detailController()->loading(); }, kWait));
        activate("watchMovieButton");
        QVERIFY(waitUntil([&] { return topPage()->objectName() == QLatin1String("playerScreen"); }, kWait));
        MpvPlayer *player = topPage()->property("player").value<MpvPlayer *>();
        // The question to resume at 00:06: Escape starts from the beginning.
        QVERIFY(waitUntil([&] { return find("resumeDialog") != nullptr || player->position() > 2.5; }, kWait));
        if (find("resumeDialog"))
            key(Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return player->position() > 0.3 && !find("resumeDialog"); }, kWait));
        key(Qt::Key_Right);
        key(Qt::Key_Right);
        QVERIFY2(waitUntil([&] { return detail() != nullptr; }, kWait), "the film's end did not lead back to its page");
        QCOMPARE(detailController()->contentId(), QStringLiteral("1004"));
        QVERIFY(waitUntil([&] { return movie->watched(); }, kWait));
        const QString watched = ServiceRegistry::instance().get<StorageRepository>().getStringData(store_keys::watchedMovies);
        QVERIFY2(watched.split(',').contains(QStringLiteral("1004")), qPrintable(watched));
        QVERIFY(!ServiceRegistry::instance().get<StorageRepository>().getStringData(store_keys::continueWatchMovies)
                     .contains(QStringLiteral("1004")));
        QVERIFY(waitUntil([&] { return !find("stack")->property("busy").toBool(); }, kWait)); // slid in
        shoot(QStringLiteral("film-end-detail"));
        leaveDetail();
        QVERIFY(waitUntil([&] {
            QQuickItem *card = cardOf("1004");
            QQuickItem *mark = card ? ui().find("watchedMark", card) : nullptr;
            return mark && mark->isVisible() && !card->property("progress").toDouble();
        }, kWait));
        QVERIFY(waitUntil([&] { return !find("stack")->property("busy").toBool(); }, kWait));
        shoot(QStringLiteral("film-end-watched-card"));
    }
};

QTEST_MAIN(TestContentScreen)
#include "tst_content_screen.moc"
