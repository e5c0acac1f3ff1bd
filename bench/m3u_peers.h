#pragma once

#include "bench_process.h"

#include <QFileInfo>
#include <QProcess>
#include <QString>

#include <cstdio>

// The npm M3U parsers set beside the program's own, installed from the lock file in bench/m3u_peer on
// first use. Each runs as a whole node process: start, read the file, parse, exit.
namespace m3u_peers {

inline const char *const kNames[] = {"iptv-playlist-parser", "m3u-parser-generator"};

inline QString folder() { return QStringLiteral(MIRELO_M3U_PEER_DIR); }

// False (and says so) when npm could not install them: the benchmark then prints its own figures alone.
inline bool install()
{
    if (QFileInfo::exists(folder() + "/node_modules/m3u-parser-generator/package.json") &&
        QFileInfo::exists(folder() + "/node_modules/iptv-playlist-parser/package.json"))
        return true;
    std::printf("installing the npm M3U parsers in %s\n", qPrintable(folder()));
    std::fflush(stdout);
    const int rc = QProcess::execute("npm", {"ci", "--no-audit", "--no-fund", "--silent", "--prefix", folder()});
    if (rc != 0)
        std::printf("the npm M3U parsers are not available (npm ci failed): no comparison\n");
    return rc == 0;
}

// Runs parser `name` on `playlist`; its output (the number of entries) goes to `outPath`.
inline ProcessFigures run(const char *name, const QString &playlist, const QString &outPath = "/dev/null")
{
    return runMeasured("node", {folder() + "/parse.mjs", QString::fromLatin1(name), playlist}, outPath);
}

} // namespace m3u_peers
