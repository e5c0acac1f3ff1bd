#pragma once

class UtilRepository;
class StorageRepository;

// Play addresses, watch history and resume positions, track choice.
class PlayerRepository {
public:
    PlayerRepository(UtilRepository &util, StorageRepository &storage) : m_util(util), m_storage(storage) {}

private:
    UtilRepository &m_util;
    StorageRepository &m_storage;
};
