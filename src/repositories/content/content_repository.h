#pragma once

#include <QNetworkAccessManager>

class StorageRepository;
class UtilRepository;

// The provider API client with its saved copies, and the M3U loader.
class ContentRepository {
public:
    ContentRepository(StorageRepository &storage, UtilRepository &util) : m_storage(storage), m_util(util) {}

private:
    QNetworkAccessManager m_http;
    StorageRepository &m_storage;
    UtilRepository &m_util;
};
