#pragma once

#include "repositories/util/parental_lock.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqml.h>

#include <optional>

// The PIN dialog's side of the parental lock: it says whether a typed PIN is right, so the PIN itself never
// reaches QML. The lock is taken when the dialog opens; a code changed meanwhile applies from the next one.
class PinCheck : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(int maxLength READ maxLength CONSTANT)
public:
    explicit PinCheck(QObject *parent = nullptr);

    int maxLength() const;
    // False without a lock to check against.
    Q_INVOKABLE bool verify(const QString &pin) const;

    void classBegin() override { key(); }
    void componentComplete() override { key(); }

private:
    // Taken from the screen's context on first use.
    const ParentalLock::Key *key() const;

    mutable std::optional<ParentalLock::Key> m_key;
};
