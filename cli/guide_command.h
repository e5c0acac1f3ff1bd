#pragma once

#include <QStringList>

// mirelo-cli guide import SOURCE|- --channels PLAYLIST.m3u [--shift HOURS] [--database FILE] [--all] [--json]
int runGuideCommand(const QStringList &args);
