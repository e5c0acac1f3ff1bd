#pragma once

#include <QObject>
#include <QString>

class KeyValueStores;

// What the user is told about the store files: a store found damaged (and repaired), and the first failed
// write of the run. Told from the moment the window can show it.
class StoreNotices : public QObject {
    Q_OBJECT
public:
    explicit StoreNotices(KeyValueStores &stores, QObject *parent = nullptr) : QObject(parent), m_stores(stores) {}

    // Tells once about every store found damaged so far, and from now on about each one as it is opened;
    // and once about the first failed store write, be it before or after. Later calls do nothing.
    void start();

signals:
    void toast(const QString &message);

private:
    KeyValueStores &m_stores;
    bool m_started = false;
};
