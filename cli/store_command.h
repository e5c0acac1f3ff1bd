#pragma once

#include <QStringList>

// mirelo-cli store dump FILE | get DIR NAME KEY | set DIR NAME KEY VALUE
int runStoreCommand(const QStringList &args);
