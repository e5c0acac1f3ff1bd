#pragma once

#include <QByteArrayView>

#include <optional>

// Reads an XMLTV time, "YYYYMMDDhhmmss" (seconds or minutes may be left out) and an optional zone: "+hhmm",
// "-hh:mm", "Z", "UTC" or "GMT". Without a zone the time is UTC. Gives seconds since the epoch, or nothing
// for text that is not such a time.
std::optional<qint64> parseXmltvTime(QByteArrayView text);
