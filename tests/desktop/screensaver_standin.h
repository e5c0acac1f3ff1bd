#pragma once

#include <QDBusConnection>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>

// A stand-in for the desktop's screensaver on the test's private session bus: answers Inhibit with a fresh
// cookie and records every call as "Inhibit <cookie>" or "UnInhibit <cookie>". It runs on a thread and a
// connection of its own, so that a blocking call from the program under test is answered.
class ScreensaverStandin : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    bool start()
    {
        m_thread.start();
        moveToThread(&m_thread);
        QDBusConnection bus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("standin"));
        return bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), this,
                                  QDBusConnection::ExportAllSlots) &&
               bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
    }
    ~ScreensaverStandin() override
    {
        m_thread.quit();
        m_thread.wait();
        QDBusConnection::disconnectFromBus(QStringLiteral("standin"));
    }

    QStringList calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    // Cookies handed out and not yet given back.
    int held() const
    {
        QMutexLocker lock(&m_mutex);
        return m_held;
    }

public slots:
    uint Inhibit(const QString &application, const QString &reason)
    {
        QMutexLocker lock(&m_mutex);
        Q_UNUSED(application)
        Q_UNUSED(reason)
        m_calls << QStringLiteral("Inhibit %1").arg(++m_cookie);
        ++m_held;
        return m_cookie;
    }
    void UnInhibit(uint cookie)
    {
        QMutexLocker lock(&m_mutex);
        m_calls << QStringLiteral("UnInhibit %1").arg(cookie);
        --m_held;
    }

private:
    mutable QMutex m_mutex;
    QThread m_thread;
    QStringList m_calls;
    uint m_cookie = 0;
    int m_held = 0;
};
