#pragma once

#include <QString>

class StorageRepository;

// The subtitle size the user chose, under the core key "subtitle-size".
class SubtitleSize {
public:
    explicit SubtitleSize(StorageRepository &storage) : m_storage(storage) {}

    // 20 when unset or unreadable, kept within the bounds below (a size of 0 or below would break the
    // subtitles).
    double get() const;
    void save(double size);

    static constexpr double min = 10;
    static constexpr double max = 60;
    // How the size is stored: a real number with at least one decimal (21 → "21.0").
    static QString storedText(double size);

private:
    StorageRepository &m_storage;
};
