// The live TV screen's rules over a big line-up: 20,000 channels in 500 categories. For each user action,
// the longest stretch the UI thread's event loop cannot run while the content state, the category and
// channel list models and the screen's controller follow it (the list views then create only the rows on
// screen, which this leaves out): choosing another category, typing one search character, liking a channel.
// Prints the median and the longest of each; asserts nothing.
#include "app/service_registration.h"
#include "app/service_registry.h"
#include "blocs/content/content_bloc.h"
#include "channels/channel_list_model.h"
#include "channels/channels_screen_controller.h"
#include "repositories/content/content_repository.h"
#include "repositories/data_encode/data_encode_repository.h"
#include "repositories/player/player_repository.h"
#include "repositories/storage/storage_repository.h"
#include "widgets/category_list_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kChannels = 20'000;
constexpr int kCategories = 500;
constexpr int kRounds = 30;

QByteArray playlist()
{
    QByteArray text = "#EXTM3U\n";
    text.reserve(kChannels * 140);
    for (int i = 0; i < kChannels; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        const QByteArray group = "Group " + QByteArray::number(i % kCategories);
        text += "#EXTINF:-1 tvg-name=\"Channel " + n + "\" tvg-logo=\"\" group-title=\"" + group +
                "\",Channel " + n + "\nhttp://127.0.0.1:9/live/u/p/" + n + ".ts\n";
    }
    return text;
}

struct Figures {
    std::vector<double> ms;
    void print(const char *what)
    {
        std::sort(ms.begin(), ms.end());
        std::printf("%-40s median %7.2f ms   longest %7.2f ms   (%zu runs)\n", what, ms[ms.size() / 2],
                    ms.back(), ms.size());
    }
};

// The longest stretch the event loop could not run (a 1 ms timer's late ticks) from `action` until `done`
// holds (or 2 s have gone by).
template <typename F, typename D> double stall(F &&action, D &&done)
{
    QElapsedTimer clock, sinceTick;
    double longest = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    tick.start();
    clock.start();
    sinceTick.start();
    action();
    longest = std::max(longest, sinceTick.nsecsElapsed() / 1e6);
    sinceTick.restart();
    while (!done() && clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    return std::max(longest, sinceTick.nsecsElapsed() / 1e6);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QFile file(dir.filePath("channels.m3u"));
    if (!file.open(QIODevice::WriteOnly) || file.write(playlist()) < 0)
        return 1;
    file.close();

    qputenv("XDG_DATA_HOME", dir.filePath("share").toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
    ServiceRegistry &registry = ServiceRegistry::instance();
    QCoro::waitFor(registerServices(registry));
    registry.keyValueStores().init(dir.filePath("data"));
    StorageRepository &storage = registry.get<StorageRepository>();
    if (!QCoro::waitFor(storage.initCoreStorage()) || !QCoro::waitFor(storage.initDataStroage("bench")))
        return 1;
    ContentBloc bloc(registry.get<ContentRepository>(), registry.get<PlayerRepository>(), storage);
    QCoro::waitFor(bloc.loadContents(ProviderAccount::m3u(QUrl::fromLocalFile(file.fileName()).toString())));
    const ContentState &state = bloc.state();

    CategoryListModel categories;
    categories.setKind(QStringLiteral("channel"));
    categories.setContentBloc(&bloc);
    ChannelListModel channels;
    channels.setContentBloc(&bloc);
    channels.reload();
    ChannelsScreenController controller;
    controller.setCategories(&categories);
    controller.setChannels(&channels);
    controller.setContentBloc(&bloc);
    QCoreApplication::processEvents();
    std::printf("%lld channels in %d category rows; the list shows %d\n", qlonglong(state.channels.size()),
                categories.count(), channels.count());

    Figures category, search, like;
    for (int i = 0; i < kRounds; ++i) {
        // Between a real category and "all" (the longest list) in turn.
        const int row = i % 2 ? 2 : 3 + (i * 37) % (categories.count() - 3);
        category.ms.push_back(
            stall([&] { controller.selectCategory(row); }, [&] { return controller.categoryRow() == row; }));
    }
    controller.selectCategory(2);
    QCoreApplication::processEvents();
    for (int i = 0; i < kRounds; ++i) {
        const QString text = QString::number(i % 10);
        search.ms.push_back(stall([&] { bloc.search(text); }, [&] { return state.searchTitle == text; }));
        stall([&] { bloc.search(QString()); }, [&] { return state.searchTitle.isEmpty(); });
    }
    for (int i = 0; i < kRounds; ++i) {
        const ChannelRef channel = state.channels.at((i * 613) % state.channels.size());
        like.ms.push_back(stall(
            [&] { [[maybe_unused]] auto liked = bloc.liked(ContentsType::channel, channel->id(), true); },
            [&] { return channel->liked(); }));
    }
    category.print("choose another category");
    search.print("type one search character");
    like.print("like a channel");
    return 0;
}
