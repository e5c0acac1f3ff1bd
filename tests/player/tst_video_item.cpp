#include "demo_provider_process.h"

#include "player/mpv_player.h"
#include "player/mpv_setup.h"
#include "player/mpv_video_item.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Mirelo_PlayerPlugin)

// The video item in a real window with real GL (run under Xvfb): the picture is drawn, fitted on black,
// and the subtitle track can be switched.
class TestVideoItem : public QObject {
    Q_OBJECT

    static constexpr int kWait = 30000;
    DemoProviderProcess m_provider;

    static bool isBlack(QRgb c) { return qRed(c) < 16 && qGreen(c) < 16 && qBlue(c) < 16; }

    static int nonBlack(const QImage &image, const QRect &area)
    {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += !isBlack(image.pixel(x, y));
        return count;
    }

    // The smallest rectangle holding every pixel that differs between the two pictures.
    static QRect difference(const QImage &a, const QImage &b)
    {
        QRect box;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    box |= QRect(x, y, 1, 1);
        return box;
    }

    // Pixels of `area` that `styled` shows at about 55 % of their brightness in `plain`: covered by a
    // translucent black box.
    static int dimmed(const QImage &plain, const QImage &styled, const QRect &area)
    {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor before = plain.pixelColor(x, y);
                const QColor after = styled.pixelColor(x, y);
                if (before.value() < 80)
                    continue;
                const double ratio = double(after.value()) / before.value();
                count += ratio > 0.45 && ratio < 0.65;
            }
        return count;
    }

    // Grabs until two pictures 100 ms apart agree: the paused picture has settled.
    static QImage settled(QQuickView &view)
    {
        QImage last = view.grabWindow();
        for (int i = 0; i < 300; ++i) {
            QTest::qWait(100);
            QImage next = view.grabWindow();
            if (next == last)
                return next;
            last = std::move(next);
        }
        return last;
    }

    // Waits until the picture is no longer `before`, then until it settles.
    static QImage changedFrom(QQuickView &view, const QImage &before)
    {
        if (!QTest::qWaitFor([&] { return view.grabWindow() != before; }, kWait))
            return before;
        return settled(view);
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(prepareMpv(&error), qPrintable(error));
        QVERIFY(m_provider.start({QStringLiteral("--media"), qEnvironmentVariable("MIRELO_MEDIA_DIR")}));
    }

    void drawsThePictureAndSwitchesSubtitles()
    {
        QQuickView view;
        view.setSource(QUrl::fromLocalFile(QStringLiteral(VIDEO_VIEW_QML)));
        QVERIFY2(view.status() == QQuickView::Ready,
                 qPrintable(view.errors().isEmpty() ? QString() : view.errors().first().toString()));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto *player = qobject_cast<MpvPlayer *>(view.rootObject()->property("player").value<QObject *>());
        auto *video = qobject_cast<MpvVideoItem *>(view.rootObject()->property("video").value<QObject *>());
        QVERIFY(player && video);

        player->open(m_provider.base() + QStringLiteral("/movie/demo/demo/1.mp4"));
        QTRY_VERIFY_WITH_TIMEOUT(video->framesDrawn() > 10, kWait);
        QVERIFY(!player->error().isError());

        // The same paused moment (6 s, inside the second subtitle) with each subtitle track: each time from
        // a moment without subtitle, so that every step changes the picture.
        player->pause();
        QImage last = view.grabWindow();
        auto pictureWith = [&](const QString &track) {
            player->setSubtitleTrack(track);
            player->seek(4.7);
            last = changedFrom(view, last);
            player->seek(6.0);
            last = changedFrom(view, last);
            return last;
        };
        const QImage plain = pictureWith(QStringLiteral("no"));
        const QImage english = pictureWith(QStringLiteral("1"));
        const QImage german = pictureWith(QStringLiteral("2"));
        const QImage plainAgain = pictureWith(QStringLiteral("no"));

        // 320 x 180 fitted into 640 x 480: full width, 360 high, centred; black above and below.
        QCOMPARE(plain.size(), QSize(640, 480));
        QCOMPARE(nonBlack(plain, QRect(0, 0, 640, 55)), 0);
        QCOMPARE(nonBlack(plain, QRect(0, 425, 640, 55)), 0);
        const QRect picture(0, 65, 640, 350);
        QVERIFY(nonBlack(plain, picture) > picture.width() * picture.height() / 2);
        QSet<QRgb> colours;
        for (int y = picture.top(); y <= picture.bottom(); y += 7)
            for (int x = 0; x < 640; x += 7)
                colours.insert(plain.pixel(x, y) & 0xf0f0f0);
        QVERIFY2(colours.size() > 20, "the test pattern is colourful");

        // Subtitles change only the lower part of the picture, each track differently; off is off again.
        for (const QImage *withText : {&english, &german}) {
            const QRect changed = difference(plain, *withText);
            QVERIFY(!changed.isEmpty());
            QVERIFY2(changed.top() > 240,
                     qPrintable(QStringLiteral("changed from row %1").arg(changed.top())));
        }
        QVERIFY(german != english);
        QCOMPARE(plainAgain, plain);

        // With a translucent black box and a larger font the line sits on a dimmed band; without, it does not.
        player->setSubtitleBackground(QColor(0, 0, 0, 115));
        player->setSubtitleFontSize(80);
        const QImage styled = pictureWith(QStringLiteral("1"));
        const QRect lower(0, 240, 640, 240);
        const int boxed = dimmed(plain, styled, lower);
        QVERIFY2(boxed > 1500, qPrintable(QStringLiteral("%1 dimmed pixels").arg(boxed)));
        QVERIFY(dimmed(plain, english, lower) < boxed / 3);
        QVERIFY(difference(plain, styled).height() > difference(plain, english).height());
    }
};

int main(int argc, char *argv[])
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    TestVideoItem test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_video_item.moc"
