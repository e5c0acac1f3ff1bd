/*
 * Checks a typed PIN against a parental-lock key taken from the app context and kept once found;
 * without a context, verify() fails and the field length falls back to 4.
 */
#include "pin_check.h"

#include "app/app_context.h"

PinCheck::PinCheck(QObject *parent) : QObject(parent) {}

const ParentalLock::Key *PinCheck::key() const
{
    if (!m_key) {
        if (const AppContext *context = AppContext::of(this))
            m_key = context->parentalLock().key();
    }
    return m_key ? &*m_key : nullptr;
}

int PinCheck::maxLength() const
{
    const ParentalLock::Key *lock = key();
    return lock ? lock->pinFieldLength() : 4;
}

bool PinCheck::verify(const QString &pin) const
{
    const ParentalLock::Key *lock = key();
    return lock && lock->verify(pin);
}
