#pragma once

class MpvPlayer;
class StorageRepository;

// The volume every player starts at, kept for the next player and the next run.
class SavedVolume {
public:
    explicit SavedVolume(StorageRepository &storage) : m_storage(storage) {}

    // Core key "player-volume": 100 when unset or unreadable.
    double saved() const;
    // Gives `player` the saved volume and saves each change of it.
    void keep(MpvPlayer &player);

private:
    StorageRepository &m_storage;
};
