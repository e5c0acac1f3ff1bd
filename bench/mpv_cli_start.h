#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <optional>

// The mpv command-line player opening one address headless, timed the way the benchmarks time our player:
// from opening the address to the first video frame, read from its own time-stamped log.
struct CliStart {
    double openToFrame; // from its own log: opening the address to the first video frame
    double processToFrame;
};

// The address goes in a playlist file, not on the command line, as it holds the account's password.
inline std::optional<CliStart> cliStart(const QString &address, int timeoutMs = 30000)
{
    QTemporaryDir dir;
    QFile list(dir.filePath(QStringLiteral("start.m3u")));
    if (!list.open(QIODevice::WriteOnly))
        return std::nullopt;
    list.write(address.toUtf8() + '\n');
    list.close();

    QProcess mpv;
    mpv.setProcessChannelMode(QProcess::MergedChannels);
    mpv.setProgram(QStringLiteral("mpv"));
    mpv.setArguments({"--no-config", "--vo=null", "--ao=null", "--ytdl=no", "--load-scripts=no", "--msg-time",
                      "--msg-level=all=error,cplayer=v,ffmpeg=v", "--frames=1",
                      "--playlist=" + list.fileName()});
    QElapsedTimer clock;
    clock.start();
    mpv.start();
    if (!mpv.waitForStarted(5000))
        return std::nullopt;
    static const QRegularExpression stamp(QStringLiteral("^\\[\\s*([0-9.]+)\\]"));
    std::optional<double> opened;
    std::optional<CliStart> result;
    while (!result && clock.elapsed() < timeoutMs) {
        if (!mpv.canReadLine() && !mpv.waitForReadyRead(timeoutMs))
            break;
        while (mpv.canReadLine() && !result) {
            const QString line = QString::fromUtf8(mpv.readLine());
            const auto match = stamp.match(line);
            if (!match.hasMatch())
                continue;
            const double at = match.captured(1).toDouble() * 1000;
            if (!opened && line.contains(QLatin1String("Opening http")))
                opened = at;
            else if (opened && line.contains(QLatin1String("first video frame after restart shown")))
                result = CliStart{at - *opened, clock.nsecsElapsed() / 1e6};
        }
    }
    mpv.kill();
    mpv.waitForFinished(5000);
    return result;
}
