#pragma once

#include "blocs/user/user_event.h"
#include "blocs/user/user_state.h"

#include <QCoroTask>
#include <QObject>

// Holds the selected provider account's expiry.
class UserBloc : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString expireAt READ expireAt NOTIFY stateChanged)
    // "INIT", "EXPIRE_UPDATE" or "EXPIRE_UPDATED".
    Q_PROPERTY(QString status READ status NOTIFY stateChanged)
public:
    using QObject::QObject;

    const UserState &state() const { return m_state; }
    QString expireAt() const { return m_state.expireAt; }
    QString status() const;

    // The task ends when the last state is published.
    QCoro::Task<> add(UserExpiredUpdate event);
    void updateExpired(const QString &expireAt);

signals:
    void stateChanged(const UserState &state);

private:
    void publish(const UserState &state);

    UserState m_state;
};
