#include "catalogue_command.h"

#include "cli_command.h"
#include "repositories/content/content_repository.h"
#include "repositories/data_encode/data_encode_repository.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/util/util_repository.h"
#include "shared/config/app_values.h"

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUrlQuery>

#include <cstdio>

namespace {

QCoro::Task<int> run(QString server, QString user, QString password)
{
    // A throwaway store: every list comes from the provider, none from a saved copy.
    QTemporaryDir dir;
    if (!dir.isValid())
        co_return cli::fail(QStringLiteral("cannot create a temporary folder"));
    KeyValueStores stores;
    stores.init(dir.filePath(QStringLiteral("data")));
    StorageRepository storage(stores, std::make_unique<ValueProtector>(dir.filePath(QStringLiteral("key"))));
    if (!co_await storage.initCoreStorage() || !co_await storage.initDataStroage(QStringLiteral("cli")))
        co_return cli::fail(storage.lastError());
    DataEncodeRepository encode;
    UtilRepository util(storage, encode);
    ContentRepository content(storage, util);

    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("username"), user);
    query.addQueryItem(QStringLiteral("password"), password);
    appValues().serverUrl = server;
    appValues().playerApiUrl =
        server + QStringLiteral("/player_api.php?") + query.toString(QUrl::FullyEncoded);

    QJsonObject out;
    QElapsedTimer timer;
    timer.start();
    QNetworkAccessManager http;
    QNetworkRequest request{QUrl(appValues().playerApiUrl)};
    request.setTransferTimeout(30000);
    QNetworkReply *reply = http.get(request);
    co_await reply;
    reply->deleteLater();
    const QJsonObject login = QJsonDocument::fromJson(reply->readAll()).object();
    const bool ok = reply->error() == QNetworkReply::NoError && login.contains(QLatin1String("user_info")) &&
                    login.contains(QLatin1String("server_info"));
    out.insert(QStringLiteral("login"),
               QJsonObject{{QStringLiteral("ok"), ok}, {QStringLiteral("ms"), timer.elapsed()}});
    if (!ok) {
        cli::print(QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact)));
        co_return cli::fail(QStringLiteral("the provider refused the login or did not answer"));
    }

    auto measure = [&out, &timer](const char *name, qsizetype count) {
        out.insert(QLatin1String(name),
                   QJsonObject{{QStringLiteral("count"), count}, {QStringLiteral("ms"), timer.elapsed()}});
    };
    timer.restart();
    measure("movie_categories", (co_await content.getCategories(ContentsType::movie)).size());
    timer.restart();
    measure("series_categories", (co_await content.getCategories(ContentsType::series)).size());
    timer.restart();
    measure("channel_categories", (co_await content.getCategories(ContentsType::channel)).size());
    timer.restart();
    measure("movies", (co_await content.getContents(ContentsType::movie)).size());
    timer.restart();
    measure("series", (co_await content.getContents(ContentsType::series)).size());
    timer.restart();
    measure("channels", (co_await content.getChannels()).size());
    cli::print(QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Indented)));
    co_return cli::kOk;
}

} // namespace

int runCatalogueCommand(const QStringList &args)
{
    const char *usageLine =
        "mirelo-cli catalogue SERVER USER [-]   (the password is read from standard input)";
    if (args.size() < 2 || args.size() > 3)
        return cli::usage(usageLine);
    if (args.size() == 3 && args[2] != QLatin1String("-"))
        return cli::fail(
            QStringLiteral("give the password on standard input, not as an argument (other users can "
                           "read a process's arguments)"));
    QTextStream in(stdin);
    const QString password = in.readLine();
    return QCoro::waitFor(run(args[0], args[1], password));
}
