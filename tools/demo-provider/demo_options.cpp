/*
 * Turns the words after the program name into a DemoOptions for the simulator, and holds the help
 * text that goes with it. parse requires "serve" first, then reads the rest in order. Three flags
 * stand alone; every other option takes the next word as its value. Numbers pass one inclusive
 * range check, which writes the message into `error`. A later occurrence of an option overwrites
 * an earlier one, except --stall, which adds to a list. The first failure returns nullopt with
 * `error` set, and any field not named keeps its default from the struct.
 */
#include "demo_options.h"

// Returns one string literal, so the pointer stays valid for the whole program.
const char *DemoOptions::usage()
{
    return "usage: mirelo-demo-provider serve [--listen HOST:PORT | --port PORT] [--media DIR]\n"
           "           [--user U --password P] [--seed N] [--channels N --movies N --series N --seasons N\n"
           "           --episodes N] [--expired] [--vod-variety] [--clock-offset SECONDS] [--zone-offset SECONDS]\n"
           "           [--stall ACTION]... [--name-markup TEXT] [--parent-watch]   (stop when standard input closes)\n"
           "           [--guide-channels N --guide-days D]   (a generated guide at /epg/generated.xml)\n"
           "Serves a provider's player API, its M3U export, a programme guide and media on 127.0.0.1.\n"
           "Prints the base address (http://HOST:PORT) as the first line of standard output.\n"
           "--name-markup puts TEXT before every name, title and plot of the lists, details and guide, as a\n"
           "provider that writes markup into them would.\n"
           "GET /demo/stats gives the requests served so far (?reset=1 starts counting again).\n"
           "GET /demo/guide?stream_id=N&delay_ms=M&fail=1 makes one channel's guide late or fail (?reset=1)."
           "\nGET /demo/stream-fault?stream=live/N&mode=404|stall|reset|none&after_bytes=B makes one stream\n"
           "(live/N, movie/N, series/N) fail from byte B on; mode none heals it (?reset=1 heals all).";
}

std::optional<DemoOptions> DemoOptions::parse(const QStringList &args, QString *error)
{
    DemoOptions o;
    // No arguments at all, or any first word but "serve", fails before any option is read. `error`
    // must point at a string, because every failure path writes through it.
    if (args.isEmpty() || args.first() != QLatin1String("serve")) {
        *error = QStringLiteral("the only command is \"serve\"");
        return std::nullopt;
    }
    // Both bounds are inclusive. For example, "--port 70000" fails with "--port needs a number
    // from 0 to 65535", and so does any text that toLongLong cannot read.
    auto number = [error](const QString &name, const QString &text, qint64 min,
                          qint64 max) -> std::optional<qint64> {
        bool ok = false;
        const qint64 v = text.toLongLong(&ok);
        if (!ok || v < min || v > max) {
            *error = QStringLiteral("%1 needs a number from %2 to %3").arg(name).arg(min).arg(max);
            return std::nullopt;
        }
        return v;
    };
    // Index 0 is "serve", so options start at 1.
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--vod-variety")) {
            o.vodVariety = true;
            continue;
        }
        if (a == QLatin1String("--expired")) {
            o.expired = true;
            continue;
        }
        if (a == QLatin1String("--parent-watch")) {
            o.parentWatch = true;
            continue;
        }
        // Every option below needs a value, so a last word without one fails here, naming itself.
        // An unknown option standing last gets this message rather than "unknown option".
        if (i + 1 >= args.size()) {
            *error = QStringLiteral("%1 needs a value").arg(a);
            return std::nullopt;
        }
        // The value is taken even when it looks like an option, so "--user --port" makes the user
        // "--port".
        const QString v = args[++i];
        std::optional<qint64> n;
        if (a == QLatin1String("--listen")) {
            const qsizetype colon = v.lastIndexOf(QLatin1Char(':'));
            if (colon <= 0 || !(n = number(a, v.mid(colon + 1), 0, 65535)))
                return *error = QStringLiteral("--listen needs HOST:PORT"), std::nullopt;
            o.host = v.left(colon);
            o.port = int(*n);
        } else if (a == QLatin1String("--port")) {
            if (!(n = number(a, v, 0, 65535)))
                return std::nullopt;
            o.port = int(*n);
        } else if (a == QLatin1String("--media")) {
            o.mediaDir = v;
        } else if (a == QLatin1String("--user")) {
            o.user = v;
        } else if (a == QLatin1String("--password")) {
            o.password = v;
        } else if (a == QLatin1String("--stall")) {
            o.stallActions.append(v);
        } else if (a == QLatin1String("--name-markup")) {
            o.nameMarkup = v;
        } else if (a == QLatin1String("--seed")) {
            // The range is exactly that of quint32, so the cast loses nothing.
            if (!(n = number(a, v, 0, 4294967295LL)))
                return std::nullopt;
            o.seed = quint32(*n);
        } else if (a == QLatin1String("--clock-offset")) {
            // Up to a year either way, in seconds.
            if (!(n = number(a, v, -86400 * 365LL, 86400 * 365LL)))
                return std::nullopt;
            o.clockOffset = *n;
        } else if (a == QLatin1String("--zone-offset")) {
            // Up to a day either way, in seconds.
            if (!(n = number(a, v, -86400LL, 86400LL)))
                return std::nullopt;
            o.zoneOffset = *n;
        } else {
            // The remaining counts share one range, 0 to 1000000, and each name maps to its field
            // by pointer. A name not in this chain gives nullptr.
            int *target = a == QLatin1String("--channels")   ? &o.channels
                          : a == QLatin1String("--movies")   ? &o.movies
                          : a == QLatin1String("--series")   ? &o.series
                          : a == QLatin1String("--seasons")  ? &o.seasons
                          : a == QLatin1String("--episodes") ? &o.episodes
                          : a == QLatin1String("--guide-channels") ? &o.guideChannels
                          : a == QLatin1String("--guide-days")     ? &o.guideDays
                                                             : nullptr;
            if (!target) {
                *error = QStringLiteral("unknown option %1").arg(a);
                return std::nullopt;
            }
            if (!(n = number(a, v, 0, 1000000)))
                return std::nullopt;
            *target = int(*n);
        }
    }
    return o;
}
