#include "setting_lock_controller.h"

#include "repositories/storage/storage_repository.h"
#include "repositories/storage/store_keys.h"
#include "repositories/util/pin_change_check.h"
#include "repositories/util/util_repository.h"
#include "shared/config/service_registry.h"

#include <QPointer>

#include <algorithm>

namespace {
UtilRepository &util()
{
    return ServiceRegistry::instance().get<UtilRepository>();
}
} // namespace

SettingLockController::SettingLockController(QObject *parent)
    : QObject(parent), m_currentPinLength(util().parentalLock().pinFieldLength())
{
}

void SettingLockController::changeLockCode(const QString &current, const QString &newPin,
                                           const QString &confirmation)
{
    if (m_busy)
        return;
    const UtilRepository &repository = util();
    const pin_change_check::Result result =
        pin_change_check::check(repository.parentalLock().code(), current, newPin, confirmation);
    m_currentValid = !(result.invalidFields & pin_change_check::Current);
    m_newValid = !(result.invalidFields & pin_change_check::New);
    m_confirmationValid = !(result.invalidFields & pin_change_check::Confirmation);
    emit validityChanged();
    if (!result.passed()) {
        emit invalid(repository.getText(result.messageKey, result.defaultText));
        return;
    }
    [[maybe_unused]] auto sending = send(newPin);
}

QCoro::Task<> SettingLockController::send(QString pin)
{
    setBusy(true);
    // The form may be closed while the portal answers.
    QPointer<SettingLockController> self(this);
    const bool ok = co_await util().changePinCode(pin);
    // The portal holds the new PIN whether or not the form is still there: keep the two in step.
    if (ok)
        ServiceRegistry::instance().get<StorageRepository>().saveCoreData(store_keys::lockCode, pin);
    if (!self)
        co_return;
    setBusy(false);
    const UtilRepository &repository = util();
    if (ok)
        emit changed(repository.getText(QStringLiteral("parent_account_password_changed"),
                                        QStringLiteral("Your parent account password changed successfully")));
    else
        emit failed(repository.getText(QStringLiteral("parent_account_password_not_changed"),
                                       QStringLiteral("The PIN could not be changed. Please try again.")));
}

void SettingLockController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}
