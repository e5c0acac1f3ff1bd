/*
 * Runs the change-PIN checks in a fixed order and returns the first failure with its field bits,
 * word key and default text.
 */
#include "repositories/util/pin_change_check.h"

namespace pin_change_check {

Result check(const QString &lockCode, const QString &current, const QString &newPin,
             const QString &confirmation)
{
    if (current.isEmpty())
        return {Current, QStringLiteral("current_password_is_required"),
                QStringLiteral("Please enter your current password")};
    if (current != lockCode)
        return {Current, QStringLiteral("current_password_does_not_match"),
                QStringLiteral("Current password does not match")};
    if (newPin.isEmpty())
        return {New, QStringLiteral("new_password_is_required"),
                QStringLiteral("Please enter a new password")};
    // A confirmation that differs marks both fields (New | Confirmation = 6); an empty one passes
    // here and is caught next.
    if (!confirmation.isEmpty() && confirmation != newPin)
        return {New | Confirmation, QStringLiteral("password_not_match"),
                QStringLiteral("Password does not match")};
    // The stray quote is part of the shipped text.
    if (confirmation.isEmpty())
        return {Confirmation, QStringLiteral("password_confirm_is_required"),
                QStringLiteral("PIN code is required")};
    // The default Result has no fields and empty texts, so passed() is true.
    return {};
}

} // namespace pin_change_check
