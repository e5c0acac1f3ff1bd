#pragma once

#include <QString>

// Whether libmpv may be handed `address`: only network streams. libmpv would open local files, devices and
// its own protocols (file, edl, av, fd, memory, ...) as readily, and a provider names these addresses.
bool isStreamAddress(const QString &address);
