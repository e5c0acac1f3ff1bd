#pragma once

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqml.h>

class ThemeBloc;

// What the splash screen starts without waiting for it: the device identifier, the stored theme, then the
// device portal request, which ends (through the playlist selection) by opening the home screen.
class SplashFlow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ThemeBloc *themeBloc MEMBER m_themeBloc)
public:
    using QObject::QObject;
    Q_INVOKABLE void start();

private:
    QCoro::Task<> run();

    ThemeBloc *m_themeBloc = nullptr;
};
