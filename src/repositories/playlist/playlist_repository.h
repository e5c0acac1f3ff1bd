#pragma once

#include "shared/config/installation_settings.h"

#include <QNetworkAccessManager>

class StorageRepository;
class UtilRepository;
class DataEncodeRepository;

// The device portal client and the selection of a playlist.
class PlaylistRepository {
public:
    PlaylistRepository(StorageRepository &storage, UtilRepository &util, DataEncodeRepository &dataEncode,
                       const InstallationSettings &settings)
        : m_storage(storage), m_util(util), m_dataEncode(dataEncode), m_settings(settings)
    {
    }

private:
    QNetworkAccessManager m_http;
    StorageRepository &m_storage;
    UtilRepository &m_util;
    DataEncodeRepository &m_dataEncode;
    InstallationSettings m_settings;
};
