#pragma once

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqml.h>

class AppContext;

// The change-PIN form's work: the checks, then the portal, and only when the portal took the new PIN is it
// stored. Validity flags drive the fields' red frames; the outcome comes back as signals for the toasts.
class SettingLockController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool currentValid READ currentValid NOTIFY validityChanged)
    Q_PROPERTY(bool newValid READ newValid NOTIFY validityChanged)
    Q_PROPERTY(bool confirmationValid READ confirmationValid NOTIFY validityChanged)
    // True while the portal has the new PIN and has not answered.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // How many characters the current-PIN field takes: as many as the lock code has, at least four.
    Q_PROPERTY(int currentPinLength READ currentPinLength CONSTANT)

public:
    explicit SettingLockController(QObject *parent = nullptr);

    bool currentValid() const { return m_currentValid; }
    bool newValid() const { return m_newValid; }
    bool confirmationValid() const { return m_confirmationValid; }
    bool busy() const { return m_busy; }
    int currentPinLength() const;

    // Checks the three fields; when they pass, sends the new PIN to the portal. Ignored while busy.
    Q_INVOKABLE void changeLockCode(const QString &current, const QString &newPin,
                                    const QString &confirmation);

signals:
    void validityChanged();
    void busyChanged();
    // A check failed: `message` for the toast.
    void invalid(const QString &message);
    // The portal took the PIN and it is stored.
    void changed(const QString &message);
    // The portal refused or was unreachable; nothing is stored.
    void failed(const QString &message);

private:
    QCoro::Task<> send(const AppContext &context, QString pin);
    void setBusy(bool busy);

    bool m_currentValid = true;
    bool m_newValid = true;
    bool m_confirmationValid = true;
    bool m_busy = false;
};
