#pragma once

#include "repositories/playlist/portal_envelope.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QString>

class DataEncodeRepository;

// Tells the portal of a new parental PIN; the PIN itself stays in the store (ParentalLock reads it).
class PortalPinChange {
public:
    explicit PortalPinChange(DataEncodeRepository &dataEncode) : m_dataEncode(dataEncode) {}

    // Sends the new parental PIN to the portal that last answered.
    QCoro::Task<bool> changePinCode(QString pin);

    void setPortalTimeouts(PortalTimeouts timeouts) { m_timeouts = timeouts; }

private:
    QNetworkAccessManager m_http;
    DataEncodeRepository &m_dataEncode;
    PortalTimeouts m_timeouts;
};
