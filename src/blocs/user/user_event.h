#pragma once

#include <QString>

// The provider login gave the account's expiry.
struct UserExpiredUpdate {
    QString expireAt;
};
