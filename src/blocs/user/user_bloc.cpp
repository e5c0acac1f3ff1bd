/*
 * Records the account expiry in two steps: EXPIRE_UPDATE at once, then after a 50 ms wait
 * EXPIRE_UPDATED with the new value; status turns the stage into the text QML reads.
 */
#include "blocs/user/user_bloc.h"

#include <QCoroTimer>
#include <QPointer>

#include <chrono>

using namespace std::chrono_literals;

void UserBloc::publish(const UserState &state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(m_state);
}

QString UserBloc::status() const
{
    switch (m_state.status) {
    case UserProcessStatus::INIT:
        return QStringLiteral("INIT");
    case UserProcessStatus::EXPIRE_UPDATE:
        return QStringLiteral("EXPIRE_UPDATE");
    case UserProcessStatus::EXPIRE_UPDATED:
        return QStringLiteral("EXPIRE_UPDATED");
    }
    return {};
}

void UserBloc::updateExpired(const QString &expireAt)
{
    [[maybe_unused]] auto handled = add(UserExpiredUpdate{expireAt});
}

QCoro::Task<> UserBloc::add(UserExpiredUpdate event)
{
    publish(m_state.copyWith(UserProcessStatus::EXPIRE_UPDATE));
    // The bloc may be destroyed during the wait; the guarded pointer is then null, and the resumed
    // coroutine stops without touching freed state.
    QPointer<UserBloc> self(this);
    co_await QCoro::sleepFor(50ms);
    if (!self)
        co_return;
    publish(m_state.copyWith(UserProcessStatus::EXPIRE_UPDATED, event.expireAt));
}
