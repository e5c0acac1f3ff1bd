#include "app/media_session_entry.h"
#include "app/media_sessions.h"
#include "player/mpv_player.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

// Which shown player the desktop follows: the newest usable full-window entry, else the newest preview.
class TestMediaSessions : public QObject {
    Q_OBJECT

    // Entries made oldest first from letters: F full-window, P preview, f and p the same but out of sight,
    // '-' a preview without a player. The players are never started.
    struct Scene {
        std::vector<std::unique_ptr<MpvPlayer>> players;
        std::vector<std::unique_ptr<MediaSessionEntry>> entries;
        explicit Scene(const QString &letters)
        {
            for (const QChar c : letters) {
                auto entry = std::make_unique<MediaSessionEntry>();
                if (c != QLatin1Char('-')) {
                    players.push_back(std::make_unique<MpvPlayer>());
                    entry->setPlayer(players.back().get());
                }
                entry->setFullWindow(c.toUpper() == QLatin1Char('F'));
                entry->setActive(c.isUpper() || c == QLatin1Char('-'));
                entries.push_back(std::move(entry));
            }
        }
        int indexOf(const MediaSessionEntry *entry) const
        {
            for (size_t i = 0; i < entries.size(); ++i)
                if (entries[i].get() == entry)
                    return int(i);
            return -1;
        }
    };

private slots:
    void followsTheWatchedPlayer_data()
    {
        QTest::addColumn<QString>("entries");
        QTest::addColumn<int>("followed");
        QTest::newRow("nothing shown") << "" << -1;
        QTest::newRow("a preview") << "P" << 0;
        QTest::newRow("full window over a preview") << "PF" << 1;
        QTest::newRow("full window beats a newer preview") << "FP" << 0;
        QTest::newRow("newest of two full windows") << "FPF" << 2;
        QTest::newRow("newest of two previews") << "PP" << 1;
        QTest::newRow("a full window out of sight") << "Pf" << 0;
        QTest::newRow("all out of sight") << "fp" << -1;
        QTest::newRow("no player") << "P-" << 0;
    }
    void followsTheWatchedPlayer()
    {
        QFETCH(QString, entries);
        QFETCH(int, followed);
        Scene scene(entries);
        QCOMPARE(scene.indexOf(MediaSessions::instance().current()), followed);
    }

    // An older entry coming back into sight is the newest again; one whose player goes is dropped; the
    // followed entry going away is announced.
    void changesOverTime()
    {
        Scene scene(QStringLiteral("PP"));
        QSignalSpy changed(&MediaSessions::instance(), &MediaSessions::currentChanged);
        scene.entries[0]->setActive(false);
        scene.entries[0]->setActive(true);
        QCOMPARE(MediaSessions::instance().current(), scene.entries[0].get());
        QCOMPARE(changed.size(), 1);

        scene.players[0].reset();
        QCOMPARE(MediaSessions::instance().current(), scene.entries[1].get());

        QSignalSpy updated(&MediaSessions::instance(), &MediaSessions::currentUpdated);
        scene.entries[1]->setTitle(QStringLiteral("News"));
        QCOMPARE(updated.size(), 1);

        changed.clear();
        scene.entries[1].reset();
        QCOMPARE(MediaSessions::instance().current(), nullptr);
        QCOMPARE(changed.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestMediaSessions)
#include "tst_media_sessions.moc"
