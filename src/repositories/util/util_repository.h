#pragma once

#include <QNetworkAccessManager>

class StorageRepository;
class DataEncodeRepository;

// Helpers shared by several screens and services: device identity, word lookup, time texts.
class UtilRepository {
public:
    UtilRepository(StorageRepository &storage, DataEncodeRepository &dataEncode)
        : m_storage(storage), m_dataEncode(dataEncode)
    {
    }

private:
    QNetworkAccessManager m_http;
    StorageRepository &m_storage;
    DataEncodeRepository &m_dataEncode;
};
