#pragma once

#include <QHash>
#include <QNetworkAccessManager>
#include <QString>

class StorageRepository;
class DataEncodeRepository;

// Helpers shared by several screens and services: device identity, word lookup, time texts.
class UtilRepository {
public:
    UtilRepository(StorageRepository &storage, DataEncodeRepository &dataEncode)
        : m_storage(storage), m_dataEncode(dataEncode)
    {
    }

    // The text of word `key` in the selected language, or `defaultText` when the table lacks it.
    QString getText(const QString &key, const QString &defaultText) const { return m_words.value(key, defaultText); }
    void setWords(QHash<QString, QString> words) { m_words = std::move(words); }

private:
    QNetworkAccessManager m_http;
    StorageRepository &m_storage;
    DataEncodeRepository &m_dataEncode;
    QHash<QString, QString> m_words;
};
