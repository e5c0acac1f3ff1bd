/*
 * Passes QML's playlist requests to the session as coroutines that are started and then left to
 * run. Each public method starts a task and drops its handle, and each task emits its own outcome
 * signal when the session answers. switchTo and remove count themselves in m_running around their
 * await, and that count drives busy; add does not count itself. Every task holds a QPointer to
 * this, so it touches no member if the object was destroyed during the await.
 */
#include "playlist_actions.h"

#include "app/playlist_session.h"

#include <QPointer>

void PlaylistActions::setSession(PlaylistSession *session)
{
    if (m_session == session)
        return;
    m_session = session;
    emit sessionChanged();
}

void PlaylistActions::addPlaylist(const QString &name, const QString &username, const QString &password,
                                  const QString &url, const QString &type)
{
    [[maybe_unused]] auto running = add(name, username, password, url, type);
}

void PlaylistActions::deletePlaylist(const QString &id) { [[maybe_unused]] auto running = remove(id); }

void PlaylistActions::selectPlaylist(const QString &id)
{
    // Nothing reports the outcome and busy is not touched: the task runs on its own.
    if (m_session)
        [[maybe_unused]] auto running = m_session->select(id);
}

void PlaylistActions::switchPlaylist(const QString &id) { [[maybe_unused]] auto running = switchTo(id); }

void PlaylistActions::setRunning(int running)
{
    // busy flips only when the count crosses zero. Going from 1 to 2 emits nothing.
    const bool wasBusy = busy();
    m_running = running;
    if (busy() != wasBusy)
        emit busyChanged();
}

QCoro::Task<> PlaylistActions::switchTo(QString id)
{
    QPointer<PlaylistActions> self(this);
    setRunning(m_running + 1);
    // With no session, ok is false without any await. The count still goes up and then down, so
    // busyChanged is emitted twice in a row.
    const bool ok = m_session && co_await m_session->switchTo(id);
    if (!self)
        co_return;
    setRunning(m_running - 1);
    emit switched(ok);
}

QCoro::Task<> PlaylistActions::add(QString name, QString username, QString password, QString url, QString type)
{
    QPointer<PlaylistActions> self(this);
    // This task is not counted, so adding a playlist never shows busy.
    const bool ok = m_session && co_await m_session->addPlaylist(name, username, password, url, type);
    if (self)
        emit added(ok);
}

QCoro::Task<> PlaylistActions::remove(QString id)
{
    QPointer<PlaylistActions> self(this);
    setRunning(m_running + 1);
    const bool ok = m_session && co_await m_session->deletePlaylist(id);
    if (!self)
        co_return;
    setRunning(m_running - 1);
    emit deleted(ok);
}
