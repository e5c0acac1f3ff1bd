#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqml.h>

class PlaylistSession;

// What the playlist screens ask of the playlist session, for QML: each reports its outcome with a signal.
class PlaylistActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("app/playlist_session.h")
    Q_PROPERTY(PlaylistSession *session READ session WRITE setSession NOTIFY sessionChanged)
public:
    using QObject::QObject;

    PlaylistSession *session() const { return m_session; }
    void setSession(PlaylistSession *session);

    // `type` is "xc" for a provider account, "general" for a playlist address.
    Q_INVOKABLE void addPlaylist(const QString &name, const QString &username, const QString &password,
                                 const QString &url, const QString &type);
    Q_INVOKABLE void deletePlaylist(const QString &id);
    // Switches to playlist `id`: its catalogue loads while the screen stays.
    Q_INVOKABLE void selectPlaylist(const QString &id);

signals:
    void sessionChanged();
    void added(bool ok);
    void deleted(bool ok);

private:
    QCoro::Task<> add(QString name, QString username, QString password, QString url, QString type);
    QCoro::Task<> remove(QString id);

    QPointer<PlaylistSession> m_session;
};
