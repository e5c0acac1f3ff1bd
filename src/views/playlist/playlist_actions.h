#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqml.h>

class PlaylistSession;

// What the playlist screens ask of the playlist session, for QML: each reports its outcome with a signal.
// `busy` holds while a switch or a deletion started here is running, and no longer.
class PlaylistActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("app/playlist_session.h")
    Q_PROPERTY(PlaylistSession *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    using QObject::QObject;

    PlaylistSession *session() const { return m_session; }
    bool busy() const { return m_running > 0; }
    void setSession(PlaylistSession *session);

    // `type` is "xc" for a provider account, "general" for a playlist address.
    Q_INVOKABLE void addPlaylist(const QString &name, const QString &username, const QString &password,
                                 const QString &url, const QString &type);
    Q_INVOKABLE void deletePlaylist(const QString &id);
    // Selects playlist `id`: its catalogue loads while the screen stays.
    Q_INVOKABLE void selectPlaylist(const QString &id);
    // The same, busy until the catalogue load has ended; `switched` then tells the outcome.
    Q_INVOKABLE void switchPlaylist(const QString &id);

signals:
    void sessionChanged();
    void busyChanged();
    void added(bool ok);
    void deleted(bool ok);
    // False when the playlist could not be selected (its store cannot be opened).
    void switched(bool ok);

private:
    QCoro::Task<> add(QString name, QString username, QString password, QString url, QString type);
    QCoro::Task<> remove(QString id);
    QCoro::Task<> switchTo(QString id);
    void setRunning(int running);

    QPointer<PlaylistSession> m_session;
    int m_running = 0; // switches and deletions under way
};
