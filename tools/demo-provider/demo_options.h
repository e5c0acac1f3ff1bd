#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Command-line options of the provider simulator.
struct DemoOptions {
    QString host = QStringLiteral("127.0.0.1");
    int port = 0; // 0: any free port (printed on standard output)
    QString mediaDir;
    QString user = QStringLiteral("demo");
    QString password = QStringLiteral("demo");
    quint32 seed = 1;
    int channels = 12;
    int movies = 12;
    int series = 4;
    int seasons = 2;  // per series
    int episodes = 3; // per season
    bool expired = false;
    bool vodVariety = false; // movies and series as in demo_vod.h
    qint64 clockOffset = 0;   // seconds added to the server's clock in its answers
    qint64 zoneOffset = 0;    // seconds its wall clock is ahead of ours (another time zone), instants unchanged
    bool parentWatch = false; // stop when standard input closes (the parent process is gone)
    QStringList stallActions; // player_api actions that answer headers, then never any data
    int guideChannels = 0;    // > 0: /epg/generated.xml, a guide of this many channels
    int guideDays = 8;        // and days
    QString nameMarkup;       // put before every name, title and plot of the lists, details and guide (hostile text)

    // Parses "serve ..." arguments; on failure sets `error`.
    static std::optional<DemoOptions> parse(const QStringList &args, QString *error);
    static const char *usage();
};
