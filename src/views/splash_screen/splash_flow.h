#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqml.h>

class PlaylistSession;
class ThemeBloc;

// What the splash screen starts without waiting for it: the device identifier, the stored theme, then the
// playlist session's start-up, whose outcome it turns into navigation: `homeRequested` names the home
// page's section to open ("" for the page as it opens).
class SplashFlow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("app/playlist_session.h")
    Q_PROPERTY(ThemeBloc *themeBloc MEMBER m_themeBloc)
    Q_PROPERTY(PlaylistSession *session MEMBER m_session)
public:
    using QObject::QObject;
    Q_INVOKABLE void start();

signals:
    void homeRequested(const QString &section);

private:
    QCoro::Task<> run();

    ThemeBloc *m_themeBloc = nullptr;
    QPointer<PlaylistSession> m_session;
};
