#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class StorageRepository;

// The category ids the user hid in the selected playlist ("locked-channels", one list for live, movie and
// series categories). The browsers' filters follow `changed`; the store itself tells nobody.
class LockedCategories : public QObject {
    Q_OBJECT
public:
    explicit LockedCategories(StorageRepository &storage, QObject *parent = nullptr);

    // In stored order.
    const QStringList &list() const { return m_list; }
    const QSet<QString> &ids() const { return m_ids; }
    bool contains(const QString &id) const { return m_ids.contains(id); }

    // Re-reads the selected playlist's store (after a playlist switch); tells only when the ids differ.
    void reload();
    // Stores `ids` in the selected playlist's store and tells.
    void lock(const QStringList &ids);

signals:
    void changed();

private:
    void apply(QStringList ids);

    StorageRepository &m_storage;
    QStringList m_list;
    QSet<QString> m_ids;
};
