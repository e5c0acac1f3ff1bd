#pragma once

#include <QString>

class StorageRepository;

// How times are written on screen: the clock format the user chose and played-time texts.
class TimeTexts {
public:
    explicit TimeTexts(const StorageRepository &storage) : m_storage(storage) {}

    // "hh:mm a", or "HH:mm" when the core key "time-format" holds "24-hour".
    QString getTimeFormat() const;
    // "01 : 02 : 05" for 3725, "02 : 05" for 125: hours only from one hour on.
    static QString getTimeStrFromSeconds(qint64 seconds);

private:
    const StorageRepository &m_storage;
};
