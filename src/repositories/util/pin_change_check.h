#pragma once

#include <QString>

// The checks of the change-PIN form, in the order the user is told about them: the first failure wins.
namespace pin_change_check {

// Which fields a failure marks.
enum Field { None = 0, Current = 1, New = 2, Confirmation = 4 };

struct Result {
    int invalidFields = None;
    // Word key and default text of the message; empty when every check passed.
    QString messageKey;
    QString defaultText;

    bool passed() const { return invalidFields == None; }
};

Result check(const QString &lockCode, const QString &current, const QString &newPin,
             const QString &confirmation);

} // namespace pin_change_check
