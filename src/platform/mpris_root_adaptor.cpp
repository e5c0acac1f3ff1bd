#include "platform/mpris_root_adaptor.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

MprisRootAdaptor::MprisRootAdaptor(QObject *parent, std::function<void()> raise)
    : QDBusAbstractAdaptor(parent), m_raise(std::move(raise))
{
}

QString MprisRootAdaptor::identity() const
{
    return QStringLiteral("Mirelo");
}

QString MprisRootAdaptor::desktopEntry() const
{
    return QGuiApplication::desktopFileName();
}

void MprisRootAdaptor::Raise()
{
    if (m_raise)
        m_raise();
}

// Answered first, then the event loop ends as when the window is closed.
void MprisRootAdaptor::Quit()
{
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}
