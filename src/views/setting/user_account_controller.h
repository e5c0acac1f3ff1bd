#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

// What the account page shows, read from the app-wide values when the page is made, and the one thing it
// does: hand the playlist page's address to the default browser.
class UserAccountController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The portal web site's base (it ends in "/") followed by "mylist".
    Q_PROPERTY(QString myListUrl READ myListUrl CONSTANT)
    Q_PROPERTY(QString macAddress READ macAddress CONSTANT)
    Q_PROPERTY(QString deviceKey READ deviceKey CONSTANT)

public:
    explicit UserAccountController(QObject *parent = nullptr);

    QString myListUrl() const { return m_myListUrl; }
    QString macAddress() const { return m_macAddress; }
    QString deviceKey() const { return m_deviceKey; }

    // A browser that cannot open it changes nothing.
    Q_INVOKABLE void openMyList() const;

private:
    QString m_myListUrl;
    QString m_macAddress;
    QString m_deviceKey;
};
