/*
 * Runs the change-PIN form. changeLockCode checks the three fields against the current lock code
 * and publishes one validity flag per field. Then it either reports the failed check as a message
 * from the word table or starts send. send sets busy, awaits the portal, and on success stores the
 * PIN even when the form is already gone. After that it clears busy and reports the outcome. While
 * busy, changeLockCode ignores further presses.
 */
#include "setting_lock_controller.h"

#include "app/app_context.h"
#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"
#include "repositories/util/parental_lock.h"
#include "repositories/util/pin_change_check.h"
#include "repositories/util/portal_pin_change.h"
#include "repositories/util/word_table.h"

#include <QPointer>

SettingLockController::SettingLockController(QObject *parent) : QObject(parent) {}

int SettingLockController::currentPinLength() const
{
    const AppContext *context = AppContext::of(this);
    // Without a context the field falls back to four characters.
    return context ? context->parentalLock().pinFieldLength() : 4;
}

void SettingLockController::changeLockCode(const QString &current, const QString &newPin,
                                           const QString &confirmation)
{
    const AppContext *context = AppContext::of(this);
    // A press while busy or without a context is dropped: no flags change and no signal goes out.
    if (m_busy || !context)
        return;
    const pin_change_check::Result result =
        pin_change_check::check(context->parentalLock().code(), current, newPin, confirmation);
    // Each flag is true when its bit is absent from invalidFields, so several fields can turn red
    // at once.
    m_currentValid = !(result.invalidFields & pin_change_check::Current);
    m_newValid = !(result.invalidFields & pin_change_check::New);
    m_confirmationValid = !(result.invalidFields & pin_change_check::Confirmation);
    emit validityChanged();
    if (!result.passed()) {
        // The check's message key is looked up in the word table, with the check's default text
        // passed along.
        emit invalid(context->words().getText(result.messageKey, result.defaultText));
        return;
    }
    [[maybe_unused]] auto sending = send(*context, newPin);
}

QCoro::Task<> SettingLockController::send(const AppContext &context, QString pin)
{
    setBusy(true);
    // The form may be closed while the portal answers; the services live for the whole run.
    QPointer<SettingLockController> self(this);
    const bool ok = co_await context.portalPinChange().changePinCode(pin);
    // The portal holds the new PIN whether or not the form is still there: keep the two in step.
    if (ok)
        context.storage().saveCoreData(store_keys::lockCode, pin);
    // Once the object is gone, nothing after this point runs, so no busy change and no signal.
    if (!self)
        co_return;
    setBusy(false);
    const WordTable &words = context.words();
    if (ok)
        emit changed(words.getText(QStringLiteral("parent_account_password_changed"),
                                   QStringLiteral("Your parent account password changed successfully")));
    else
        emit failed(words.getText(QStringLiteral("parent_account_password_not_changed"),
                                  QStringLiteral("The PIN could not be changed. Please try again.")));
}

// Emits only on a real change, so setting the same value twice sends one signal.
void SettingLockController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}
