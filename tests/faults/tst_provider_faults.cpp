// A provider fails the daily refresh of a playlist whose catalogue was saved from the simulator the day
// before: answers cut off, error statuses, an expired account, answers of the wrong shape, no answer. The
// program's services and state holders run as in the program (the selection logs in and loads the six
// lists); the user is told once, nothing waits past the request deadlines, and the saved copies stay.
#include "app_fixture.h"
#include "demo_provider_process.h"
#include "repositories/content/content_repository.h"
#include "scripted_http_server.h"
#include "test_folders.h"
#include "wait.h"

#include <QCoroNetworkReply>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString kPlaylistId = QStringLiteral("41");
const QStringList kSavedKeys{
    store_keys::savedMovieCategories, store_keys::savedSeriesCategories, store_keys::savedChannelCategories,
    store_keys::savedMovies,          store_keys::savedSeries,           store_keys::savedChannels};

PlayListModel providerPlaylist(const QString &base)
{
    PlayListModel p;
    p.id = kPlaylistId;
    p.url = base + QStringLiteral("/get.php?username=demo&password=demo&type=m3u_plus&output=ts");
    p.title = QStringLiteral("Provider");
    p.username = QStringLiteral("demo");
    p.password = QStringLiteral("demo");
    p.playlistType = QStringLiteral("xc");
    return p;
}

// The six lists of the content state, in the order the catalogue is loaded.
QList<qsizetype> listSizes(const ContentState &s)
{
    return {s.movieCategories.size(), s.seriesCategories.size(), s.channelCategories.size(),
            s.movies.size(),          s.series.size(),           s.channels.size()};
}

// Selects the playlist as the playlist screen does and waits until its catalogue load has ended.
bool selectAndLoad(AppFixture &app, const PlayListModel &playlist)
{
    app.playListBloc().updatePlayList({playlist});
    if (!waitUntil([&] {
            return app.playListBloc().state().playlists.value_or(QList<PlayListModel>()).size() == 1;
        }))
        return false;
    const int loadsBefore = app.cataloguesLoaded;
    bounded::waitFor(app.session().select(kPlaylistId));
    return waitUntil([&] { return app.cataloguesLoaded > loadsBefore; });
}

} // namespace

class TestProviderFaults : public QObject {
    Q_OBJECT

    TestFolders m_folders;
    DemoProviderProcess m_provider;
    QString m_prepared;
    QByteArray m_login;
    QHash<QString, QByteArray> m_saved;
    QList<qsizetype> m_fullSizes;
    int m_copies = 0;

    QString copyOfPrepared()
    {
        const QString copy = m_folders.path(QStringLiteral("copy%1/data").arg(++m_copies));
        QDir().mkpath(copy);
        for (const QString &file : QDir(m_prepared).entryList({"*.store"}, QDir::Files))
            QFile::copy(m_prepared + '/' + file, copy + '/' + file);
        return copy;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_provider.start());
        QNetworkAccessManager http;
        QNetworkReply *reply = http.get(QNetworkRequest(QUrl(m_provider.playerApiUrl())));
        bounded::waitFor(qCoro(reply).waitForFinished(20s));
        m_login = reply->readAll();
        reply->deleteLater();
        QVERIFY(m_login.contains("user_info"));

        // Yesterday's start: the catalogue comes from the simulator and is saved.
        m_prepared = m_folders.path(QStringLiteral("prepared/data"));
        AppFixture app(m_prepared, {refusedBase()});
        QVERIFY(app.ready);
        QVERIFY(selectAndLoad(app, providerPlaylist(m_provider.base())));
        m_fullSizes = listSizes(app.contentBloc().state());
        for (qsizetype n : m_fullSizes)
            QVERIFY(n > 0);
        for (const QString &key : kSavedKeys) {
            m_saved.insert(key, app.storage().getStringBytes(key));
            QVERIFY(!m_saved.value(key).isEmpty());
        }
    }

    void failedRefreshKeepsTheSavedCatalogue_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("cutAfter");    // -1: the whole body
        QTest::addColumn<bool>("silent");     // no answer at all
        QTest::addColumn<bool>("loginFails"); // the login gets the same answer as the lists
        QTest::addColumn<QString>("told"); // the toast; empty: the refresh is sound and replaces the copies

        const QByteArray list =
            R"([{"category_id":"1","category_name":"News"},{"category_id":"2","category_name":"Film"}])";
        QTest::newRow("answer cut mid-body")
            << 200 << QByteArray("application/json") << list << 30 << false << false << "answer was cut off";
        QTest::newRow("HTTP 500") << 500 << QByteArray("text/html")
                                  << QByteArray("<h1>Internal Server Error</h1>") << -1 << false << false
                                  << "HTTP 500";
        QTest::newRow("HTTP 403 (expired account)")
            << 403 << QByteArray("text/plain") << QByteArray("Forbidden") << -1 << false << true
            << "refused the account (HTTP 403)";
        QTest::newRow("object where a list is expected")
            << 200 << QByteArray("application/json") << QByteArray(R"({"user_info":{"auth":0}})") << -1
            << false << false << "cannot be read";
        // Every list holds one record that cannot be read: a number where a record should be.
        QTest::newRow("record of the wrong shape")
            << 200 << QByteArray("application/json")
            << QByteArray(R"([{"category_id":"1","category_name":"News","stream_id":1,"series_id":2},5])")
            << -1 << false << false << "cannot be read";
        QTest::newRow("empty body") << 200 << QByteArray("application/json") << QByteArray() << -1 << false
                                    << false << "cannot be read";
        QTest::newRow("HTML page") << 200 << QByteArray("text/html")
                                   << QByteArray("<html><body>Service temporarily unavailable</body></html>")
                                   << -1 << false << false << "cannot be read";
        QTest::newRow("no answer") << 200 << QByteArray() << QByteArray() << -1 << true << false
                                   << "did not answer in time";
        QTest::newRow("strings where numbers are (read as text)")
            << 200 << QByteArray("application/json")
            << QByteArray(
                   R"([{"category_id":"1","category_name":"News","stream_id":"12","series_id":"13","name":"Twelve","rating":"high","added":"yesterday","num":"one"}])")
            << -1 << false << false << QString();
    }

    // The user sees one toast that says what went wrong, the lists of this load are empty (the refresh was
    // due), and the next load, within the day, shows the saved catalogue again: nothing saved was lost.
    void failedRefreshKeepsTheSavedCatalogue()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(int, cutAfter);
        QFETCH(bool, silent);
        QFETCH(bool, loginFails);
        QFETCH(QString, told);

        ScriptedHttpServer provider([&](const QByteArray &target, const QByteArray &) {
            ScriptedHttpServer::Answer a;
            if (!loginFails && target.contains("player_api.php") && !target.contains("action=")) {
                a.body = m_login;
                return a;
            }
            a.status = status;
            a.contentType = contentType;
            a.body = body;
            a.cutAfter = cutAfter;
            a.silent = silent;
            return a;
        });
        AppFixture app(copyOfPrepared(), {refusedBase()});
        QVERIFY(app.ready);
        ContentRepository &content = app.registry->get<ContentRepository>();
        // A day later: every saved list is due for its refresh.
        content.setClock([] { return QDateTime::currentDateTime().addSecs(25 * 3600); });
        content.setIdleTimeout(1s);
        content.setDeadlines({2s, 1s});
        QSignalSpy toasts(&app.session(), &PlaylistSession::toast);

        QElapsedTimer took;
        took.start();
        QVERIFY(selectAndLoad(app, providerPlaylist(provider.origin())));
        qInfo("the failed load took %lld ms over %lld requests", qlonglong(took.elapsed()),
              qlonglong(provider.targets().size()));

        if (told.isEmpty()) {
            QCOMPARE(toasts.count(), 0);
            QCOMPARE(app.contentBloc().state().movies.size(), 1);
            QCOMPARE(app.storage().getStringBytes(store_keys::savedMovies), body);
            return;
        }
        QCOMPARE(toasts.count(), 1);
        QVERIFY2(toasts.at(0).at(0).toString().contains(told), qPrintable(toasts.at(0).at(0).toString()));
        QCOMPARE(listSizes(app.contentBloc().state()), QList<qsizetype>(6, 0));
        for (const QString &key : kSavedKeys)
            QVERIFY2(app.storage().getStringBytes(key) == m_saved.value(key), qPrintable(key));
        if (loginFails)
            return; // the playlist was loaded as an M3U address, which has no saved copy

        // The next load within the day shows the saved catalogue, asks nothing and says nothing.
        const qsizetype requests = provider.targets().size();
        bounded::waitFor(app.contentBloc().loadContents(app.contentBloc().state().account));
        QCOMPARE(listSizes(app.contentBloc().state()), m_fullSizes);
        QCOMPARE(provider.targets().size(), requests);
        QCOMPARE(toasts.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestProviderFaults)
#include "tst_provider_faults.moc"
