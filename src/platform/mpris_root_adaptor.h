/*
 * Declares the MPRIS root interface, exported on D-Bus through its Q_PROPERTY names and public
 * slots. Its fixed answers say the program can quit and raise its window but has no track list.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QStringList>

#include <functional>

// org.mpris.MediaPlayer2: who we are, raising the window and quitting.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)

public:
    // raise is kept and called by Raise; an empty function makes Raise do nothing.
    MprisRootAdaptor(QObject *parent, std::function<void()> raise);

    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const;
    QString desktopEntry() const;
    // The program opens no address given from outside.
    QStringList supportedUriSchemes() const { return {}; }
    // Empty like the schemes, so clients are told no file can be handed over.
    QStringList supportedMimeTypes() const { return {}; }

public slots:
    void Raise();
    void Quit();

private:
    std::function<void()> m_raise;
};
