#pragma once

#include "repositories/storage/key_value_store.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <memory>

// The open stores of the process, by lower-cased name, all in one default folder.
// Opening a store that is already open yields the open one.
class KeyValueStores {
public:
    void init(const QString &defaultDirectory) { m_directory = defaultDirectory; }
    QString directory() const { return m_directory; }

    // Reads the file on a worker thread. Gives null and sets `error` when the store cannot be opened.
    QCoro::Task<std::shared_ptr<KeyValueStore>> open(QString name, QString *error = nullptr);
    std::shared_ptr<KeyValueStore> openNow(const QString &name, QString *error = nullptr);

    std::shared_ptr<KeyValueStore> find(const QString &name) const { return m_open.value(name.toLower()); }
    void close(const QString &name); // waits for its pending writes

private:
    QString m_directory;
    QHash<QString, std::shared_ptr<KeyValueStore>> m_open;
};
