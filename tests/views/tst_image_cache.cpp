#include "app/cover_image_provider.h"
#include "app/image_cache.h"

#include "demo_provider_process.h"
#include "wait.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QQuickImageResponse>
#include <QQuickTextureFactory>
#include <QTest>

#include <memory>

namespace {

struct Cover {
    QImage picture;
    QString error;
};

Cover requestCover(CoverImageProvider &provider, const QString &address, QSize size, int radius = 8)
{
    std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(
        QString::number(radius) + QLatin1Char('/') + QString::fromUtf8(QUrl::toPercentEncoding(address)), size));
    bool finished = false;
    QObject::connect(response.get(), &QQuickImageResponse::finished, [&] { finished = true; });
    if (!waitUntil([&] { return finished; }, std::chrono::seconds(20)))
        return {{}, QStringLiteral("no answer")};
    std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
    return {texture ? texture->image() : QImage(), response->errorString()};
}

} // namespace

// Pictures come from the disk cache once downloaded, even without caching headers from the provider.
class TestImageCache : public QObject {
    Q_OBJECT

private slots:
    // Covers arrive at the size asked for, cropped to fill it, with the top corners rounded and the lower
    // ones square; the second time from the disk cache. A missing or unreadable picture is an error.
    void coversAreCutAndRoundedAtTheSizeShown()
    {
        DemoProviderProcess provider;
        QVERIFY(provider.start({QStringLiteral("--media"), qEnvironmentVariable("MIRELO_MEDIA_DIR"),
                                QStringLiteral("--movies"), QStringLiteral("5"), QStringLiteral("--vod-variety")}));
        QTemporaryDir cacheDir;
        CoverImageProvider covers(cacheDir.path());
        const QString address = provider.base() + QStringLiteral("/images/cover.jpg?id=3&tag=a%20b");
        provider.stats(true);
        QImage first;
        for (int round = 0; round < 2; ++round) {
            const Cover cover = requestCover(covers, address, QSize(120, 160));
            QVERIFY2(cover.error.isEmpty(), qPrintable(cover.error));
            QCOMPARE(cover.picture.size(), QSize(120, 160));
            QCOMPARE(qAlpha(cover.picture.pixel(0, 0)), 0);
            QCOMPARE(qAlpha(cover.picture.pixel(119, 0)), 0);
            QCOMPARE(qAlpha(cover.picture.pixel(60, 80)), 255);
            QCOMPARE(qAlpha(cover.picture.pixel(0, 159)), 255);
            QCOMPARE(qAlpha(cover.picture.pixel(119, 159)), 255);
            if (round == 0)
                first = cover.picture;
            else
                QCOMPARE(cover.picture, first);
        }
        QCOMPARE(provider.stats().value(QStringLiteral("images")).toInt(), 1);
        // The address's query reaches the provider intact: each title has a cover of its own.
        const QString other = provider.base() + QStringLiteral("/images/cover.jpg?id=4&tag=a%20b");
        QVERIFY(requestCover(covers, other, QSize(120, 160)).picture != first);

        // No radius, no rounding, whatever the proportions.
        const Cover strip = requestCover(covers, address, QSize(300, 20), 0);
        QCOMPARE(strip.picture.size(), QSize(300, 20));
        QCOMPARE(qAlpha(strip.picture.pixel(0, 0)), 255);

        for (const QString &broken : {provider.base() + QStringLiteral("/images/missing.jpg"),
                                      provider.playerApiUrl(), QString()}) {
            const Cover cover = requestCover(covers, broken, QSize(120, 160));
            QVERIFY2(!cover.error.isEmpty(), qPrintable(broken));
            QVERIFY(cover.picture.isNull());
        }
    }

    // A picture enters the disk cache only once it arrived whole and decoded; then every later load, the
    // pictures' network manager included, takes it from there. That manager stores nothing by itself.
    void secondLoadComesFromTheDiskCache()
    {
        DemoProviderProcess provider;
        QVERIFY(provider.start({QStringLiteral("--media"), qEnvironmentVariable("MIRELO_MEDIA_DIR")}));
        QTemporaryDir cacheDir;
        ImageCacheFactory factory(cacheDir.path());
        std::unique_ptr<QNetworkAccessManager> manager(factory.create(nullptr));
        const QUrl cover(provider.base() + QStringLiteral("/images/cover.jpg"));
        const auto load = [&] {
            std::unique_ptr<QNetworkReply> reply(manager->get(QNetworkRequest(cover)));
            bounded::waitFor(qCoro(reply.get()).waitForFinished(std::chrono::seconds(20)));
            return std::make_pair(reply->readAll(),
                                  reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool());
        };
        const auto [unkept, fromCache] = load();
        QVERIFY(!unkept.isEmpty());
        QVERIFY(!fromCache);
        QVERIFY(!load().second);

        CoverImageProvider covers(cacheDir.path());
        QVERIFY(requestCover(covers, cover.toString(), QSize(120, 160)).error.isEmpty());
        const QString notPicture = provider.playerApiUrl();
        QVERIFY(!requestCover(covers, notPicture, QSize(120, 160)).error.isEmpty());
        const auto [kept, keptFromCache] = load();
        QVERIFY(keptFromCache);
        QCOMPARE(kept, unkept);
        QNetworkDiskCache cache;
        cache.setCacheDirectory(cacheDir.path());
        QVERIFY(cache.metaData(cover).isValid());
        QVERIFY(!cache.metaData(QUrl(notPicture)).isValid());
    }
};

QTEST_MAIN(TestImageCache)
#include "tst_image_cache.moc"
