#pragma once

#include "repositories/playlist/portal_envelope.h"
#include "repositories/util/parental_lock.h"

#include <QCoroTask>
#include <QHash>
#include <QNetworkAccessManager>
#include <QString>

class StorageRepository;
class DataEncodeRepository;

// Helpers shared by several screens and services: device identity, word lookup, time texts.
class UtilRepository {
public:
    UtilRepository(StorageRepository &storage, DataEncodeRepository &dataEncode)
        : m_storage(storage), m_dataEncode(dataEncode), m_lock(storage)
    {
    }

    // The text of word `key` in the selected language, or `defaultText` when the table lacks it.
    QString getText(const QString &key, const QString &defaultText) const;
    // Replaces the word table in use.
    void setWords(QHash<QString, QString> words);

    // Sets deviceId (kept under "windows-device-id" once derived) and macAddress. Always gives true.
    QCoro::Task<bool> getDeviceId();
    // "WINDOWS-" and the machine identifier without braces, upper-case 8-4-4-4-12 like the Windows one.
    static QString deriveDeviceId();

    ParentalLock &parentalLock() { return m_lock; }
    const ParentalLock &parentalLock() const { return m_lock; }
    void setDefaultLockCode(QString code) { m_lock.setDefaultCode(std::move(code)); }
    // Whether a title counts as adult: it contains "adult", "xxx" or "porn" in any letter case.
    static bool isAdult(const QString &title);
    // Whether opening an item (a click on a card or channel, or a channel step) asks for the PIN first. Under
    // an adult category the PIN was asked when the category was chosen; elsewhere (another category, a
    // pseudo-category, a search) an adult title or an item of an adult category asks for it.
    static bool openingAsksPin(bool selectedCategoryAdult, bool itemAdult, bool itemCategoryAdult)
    {
        return !selectedCategoryAdult && (itemAdult || itemCategoryAdult);
    }

    // Sends the new parental PIN to the portal that last answered.
    QCoro::Task<bool> changePinCode(QString pin);

    void setPortalTimeouts(PortalTimeouts timeouts) { m_timeouts = timeouts; }

    // "hh:mm a", or "HH:mm a" when the core key "time-format" holds "24-hour".
    QString getTimeFormat() const;
    // "01 : 02 : 05" for 3725, "02 : 05" for 125: hours only from one hour on.
    static QString getTimeStrFromSeconds(qint64 seconds);
    // The UTF-8 text of Base64 input ("" when it is not Base64).
    static QString decodeBase64(const QString &text);
    // The window opens 720 high; taller means maximised or full screen, where screens use larger type.
    static bool isFullScreen(int windowHeight) { return windowHeight > 720; }

private:
    QNetworkAccessManager m_http;
    StorageRepository &m_storage;
    DataEncodeRepository &m_dataEncode;
    PortalTimeouts m_timeouts;
    ParentalLock m_lock;
};
