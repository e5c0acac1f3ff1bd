#include "catalogue_command.h"

#include "cli_command.h"
#include "repositories/content/content_repository.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/util/word_table.h"
#include "shared/config/app_values.h"

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QUrlQuery>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <unistd.h>

namespace {

// SIGTERM (as `timeout` sends) and SIGINT reach the event loop through a pipe, so that the temporary
// folder, which holds a key, is removed before the process ends.
int g_signalPipe[2] = {-1, -1};

void onSignal(int number)
{
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

// Removes `folder` and ends the process when SIGTERM or SIGINT arrives, from the event loop.
std::unique_ptr<QSocketNotifier> removeOnSignal(QTemporaryDir &folder)
{
    if (::pipe(g_signalPipe) != 0)
        return nullptr;
    auto notifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [&folder] {
        char number = 0;
        [[maybe_unused]] const ssize_t got = ::read(g_signalPipe[0], &number, 1);
        folder.remove();
        std::fprintf(stderr, "mirelo-cli: stopped by signal %d\n", int(number));
        std::_Exit(128 + number);
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    return notifier;
}

QCoro::Task<int> run(QString server, QString user, QString password)
{
    // A throwaway store: every list comes from the provider, none from a saved copy.
    QTemporaryDir dir;
    if (!dir.isValid())
        co_return cli::fail(QStringLiteral("cannot create a temporary folder"));
    const auto stopping = removeOnSignal(dir);
    KeyValueStores stores;
    stores.init(dir.filePath(QStringLiteral("data")));
    StorageRepository storage(stores, std::make_unique<ValueProtector>(dir.filePath(QStringLiteral("key"))));
    if (!co_await storage.initCoreStorage() || !co_await storage.initDataStroage(QStringLiteral("cli")))
        co_return cli::fail(storage.lastError());
    WordTable words;
    // The lists fail side by side, often for one reason: each reason is said once.
    QStringList told;
    ContentRepository content(storage, words);
    content.setFailureListener([&told](const QString &message) {
        if (told.contains(message))
            return;
        told.append(message);
        std::fprintf(stderr, "mirelo-cli: %s\n", qPrintable(message));
    });

    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("username"), user);
    query.addQueryItem(QStringLiteral("password"), password);
    ProviderAccount::Fields fields;
    fields.server = server;
    fields.username = user;
    fields.password = password;
    fields.playerApiUrl = server + QStringLiteral("/player_api.php?") + query.toString(QUrl::FullyEncoded);
    const ProviderAccount account(std::move(fields));

    QJsonObject out;
    QElapsedTimer timer;
    timer.start();
    QNetworkAccessManager http;
    QNetworkRequest request{QUrl(account.playerApiUrl())};
    request.setTransferTimeout(30000);
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(http.get(request),
                                                                       [](QNetworkReply *r) { r->deleteLater(); });
    QTimer::singleShot(std::chrono::seconds(30), reply.get(), [r = reply.get()] { r->abort(); });
    co_await reply.get();
    // Go on from the event loop, not from inside the reply's finished signal: a failed login ends this
    // function at once, and its end deletes the reply's network manager.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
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
    // The six lists are asked for side by side: each one's time is that of the whole load.
    timer.restart();
    const ContentRepository::Catalogue catalogue = co_await content.getCatalogue(account);
    measure("movie_categories", catalogue.movieCategories.size());
    measure("series_categories", catalogue.seriesCategories.size());
    measure("channel_categories", catalogue.channelCategories.size());
    measure("movies", catalogue.movies.size());
    measure("series", catalogue.series.size());
    measure("channels", catalogue.channels.size());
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
