/*
 * Publishes the playlist list and the selection as states and exposes them to the screens as plain
 * maps and a status name. publish drops states equal to the one held. An update shows UPDATE,
 * waits 50 ms and then sets UPDATED with the new list, while a selection publishes SELECTED with
 * the id at once.
 */
#include "blocs/playlist/playlist_bloc.h"

#include <QCoroTimer>
#include <QPointer>
#include <QVariantMap>

#include <chrono>

using namespace std::chrono_literals;

void PlayListBloc::publish(const PlayListState &state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(m_state);
}

QVariantList PlayListBloc::playlists() const
{
    QVariantList list;
    // With no list yet, the screens get an empty one.
    for (const PlayListModel &playlist : m_state.playlists.value_or(QList<PlayListModel>())) {
        list.append(QVariantMap{{QStringLiteral("id"), playlist.id},
                                {QStringLiteral("title"), playlist.title},
                                {QStringLiteral("username"), playlist.username},
                                {QStringLiteral("playlistType"), playlist.playlistType}});
    }
    return list;
}

QString PlayListBloc::statusName(PlayListProcessStatus status)
{
    switch (status) {
    case PlayListProcessStatus::INIT:
        return QStringLiteral("INIT");
    case PlayListProcessStatus::UPDATE:
        return QStringLiteral("UPDATE");
    case PlayListProcessStatus::UPDATED:
        return QStringLiteral("UPDATED");
    case PlayListProcessStatus::SELECTED:
        return QStringLiteral("SELECTED");
    }
    // Reached only by a value outside the listed enumerators, which gets an empty name.
    return {};
}

QString PlayListBloc::status() const
{
    return statusName(m_state.status);
}

void PlayListBloc::updatePlayList(const QList<PlayListModel> &playlists)
{
    [[maybe_unused]] auto handled = add(UpdatePlayList{playlists});
}

QCoro::Task<> PlayListBloc::add(UpdatePlayList event)
{
    publish(m_state.copyWith(PlayListProcessStatus::UPDATE));
    // The bloc may be destroyed during the pause, and the QPointer lets the resumed coroutine see
    // that and return instead of touching the freed object.
    QPointer<PlayListBloc> self(this);
    co_await QCoro::sleepFor(50ms);
    if (!self)
        co_return;
    publish(m_state.copyWith(PlayListProcessStatus::UPDATED, std::move(event.playlists)));
}

QCoro::Task<> PlayListBloc::add(SelectPlayList event)
{
    // Only the status and id are given here; no new list is passed.
    publish(m_state.copyWith(PlayListProcessStatus::SELECTED, std::nullopt, event.id));
    co_return;
}
