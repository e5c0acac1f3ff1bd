/*
 * Copies the portal address, MAC address and device key from the app values once, at construction;
 * later changes to those values are not seen.
 */
#include "user_account_controller.h"

#include "shared/config/app_values.h"

#include <QDesktopServices>
#include <QUrl>

UserAccountController::UserAccountController(QObject *parent)
    : QObject(parent), m_myListUrl(appValues().portalWebUrl + QStringLiteral("mylist")),
      m_macAddress(appValues().macAddress), m_deviceKey(appValues().deviceKey)
{
}

void UserAccountController::openMyList() const
{
    const QUrl url(m_myListUrl);
    // A relative or malformed address is never handed to the browser.
    if (url.isValid() && !url.isRelative())
        QDesktopServices::openUrl(url);
}
