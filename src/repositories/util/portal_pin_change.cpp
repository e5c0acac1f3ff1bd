/*
 * Sends the new PIN with the MAC address from AppValues, encoded by the data encoder, to the
 * portal's changeParentPin address. Success means the reply's "data" decodes.
 */
#include "repositories/util/portal_pin_change.h"

#include "repositories/data_encode/data_encode_repository.h"
#include "repositories/playlist/portal_payloads.h"
#include "shared/config/app_values.h"

QCoro::Task<bool> PortalPinChange::changePinCode(QString pin)
{
    const AppValues &values = appValues();
    const QString scrambled =
        m_dataEncode.customEncode(QString::fromUtf8(portal_payloads::changePin(values.macAddress, pin)));
    const PortalReply reply = co_await postPortalEnvelope(
        m_http, values.apiUrl + QStringLiteral("/changeParentPin"), scrambled, m_timeouts);
    // A reply that is not a JSON object, or has no "data", fails without decoding.
    if (!reply.isJsonObject || !reply.body.contains(QLatin1String("data")))
        co_return false;
    co_return m_dataEncode.customDecode(reply.body.value(QLatin1String("data")).toString()).has_value();
}
