#pragma once

#include "repositories/util/parental_lock.h"

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

// The PIN dialog's side of the parental lock: it says whether a typed PIN is right, so the PIN itself never
// reaches QML. The lock is taken when the dialog opens; a code changed meanwhile applies from the next one.
class PinCheck : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int maxLength READ maxLength CONSTANT)
public:
    explicit PinCheck(QObject *parent = nullptr);

    int maxLength() const { return m_key.pinFieldLength(); }
    Q_INVOKABLE bool verify(const QString &pin) const { return m_key.verify(pin); }

private:
    ParentalLock::Key m_key;
};
