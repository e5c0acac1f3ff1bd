#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

enum class UserProcessStatus { INIT, EXPIRE_UPDATE, EXPIRE_UPDATED };

// The provider account's expiry as the provider gave it: seconds since the epoch as text, "" for none.
struct UserState {
    UserProcessStatus status = UserProcessStatus::INIT;
    QString expireAt;

    UserState copyWith(UserProcessStatus newStatus, std::optional<QString> newExpireAt = std::nullopt) const
    {
        return UserState{newStatus, newExpireAt.value_or(expireAt)};
    }
    bool operator==(const UserState &) const = default;
};

Q_DECLARE_METATYPE(UserState)
