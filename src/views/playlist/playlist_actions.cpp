#include "playlist_actions.h"

#include "repositories/playlist/playlist_repository.h"
#include "shared/config/service_registry.h"

#include <QPointer>

void PlaylistActions::addPlaylist(const QString &name, const QString &username, const QString &password,
                                  const QString &url, const QString &type)
{
    [[maybe_unused]] auto running = add(name, username, password, url, type);
}

void PlaylistActions::deletePlaylist(const QString &id) { [[maybe_unused]] auto running = remove(id); }

QCoro::Task<> PlaylistActions::add(QString name, QString username, QString password, QString url, QString type)
{
    QPointer<PlaylistActions> self(this);
    auto &repository = ServiceRegistry::instance().get<PlaylistRepository>();
    const bool ok = co_await repository.addPlaylist(name, username, password, url, type);
    if (self)
        emit added(ok);
}

QCoro::Task<> PlaylistActions::remove(QString id)
{
    QPointer<PlaylistActions> self(this);
    const bool ok = co_await ServiceRegistry::instance().get<PlaylistRepository>().deletePlaylist(id);
    if (self)
        emit deleted(ok);
}
