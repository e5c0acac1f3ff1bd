#include "app/image_cache.h"

#include "demo_provider_process.h"
#include "wait.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Pictures come from the disk cache once downloaded, even without caching headers from the provider.
class TestImageCache : public QObject {
    Q_OBJECT

private slots:
    void secondLoadComesFromTheDiskCache()
    {
        DemoProviderProcess provider;
        QVERIFY(provider.start({QStringLiteral("--media"), qEnvironmentVariable("MIRELO_MEDIA_DIR")}));
        QTemporaryDir cacheDir;
        ImageCacheFactory factory(cacheDir.path());
        std::unique_ptr<QNetworkAccessManager> manager(factory.create(nullptr));
        const QUrl cover(provider.base() + QStringLiteral("/images/cover.jpg"));

        QByteArray first;
        for (int round = 0; round < 2; ++round) {
            std::unique_ptr<QNetworkReply> reply(manager->get(QNetworkRequest(cover)));
            bounded::waitFor(qCoro(reply.get()).waitForFinished(std::chrono::seconds(20)));
            QCOMPARE(reply->error(), QNetworkReply::NoError);
            const QByteArray body = reply->readAll();
            QVERIFY(!body.isEmpty());
            QCOMPARE(reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool(), round == 1);
            if (round == 0)
                first = body;
            else
                QCOMPARE(body, first);
        }
    }
};

QTEST_GUILESS_MAIN(TestImageCache)
#include "tst_image_cache.moc"
