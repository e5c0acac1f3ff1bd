#pragma once

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqml.h>

// The device portal calls of the playlist screens, for QML: each reports its outcome with a signal.
class PlaylistActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    using QObject::QObject;

    // `type` is "xc" for a provider account, "general" for a playlist address.
    Q_INVOKABLE void addPlaylist(const QString &name, const QString &username, const QString &password,
                                 const QString &url, const QString &type);
    Q_INVOKABLE void deletePlaylist(const QString &id);

signals:
    void added(bool ok);
    void deleted(bool ok);

private:
    QCoro::Task<> add(QString name, QString username, QString password, QString url, QString type);
    QCoro::Task<> remove(QString id);
};
