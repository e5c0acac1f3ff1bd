#pragma once

#include <QString>

// Prepares the process for libmpv: numeric C locale (mpv refuses to start without it) and a client
// library whose API major version matches the headers we were built with. False and `error` otherwise.
bool prepareMpv(QString *error);
