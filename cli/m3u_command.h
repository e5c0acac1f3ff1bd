#pragma once

#include <QStringList>

// mirelo-cli m3u parse FILE [--summary]
int runM3uCommand(const QStringList &args);
