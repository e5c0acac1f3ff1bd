/*
 * Readies the process for libmpv by forcing the C numeric locale and checking the loaded library's
 * client API version.
 */
#include "player/mpv_setup.h"

#include <clocale>
#include <mpv/client.h>

bool prepareMpv(QString *error)
{
    std::setlocale(LC_NUMERIC, "C");
    const unsigned long found = mpv_client_api_version();
    // Only the major half, the upper 16 bits, must match; the lower 16 bits are the minor and may
    // differ.
    if ((found >> 16) != (MPV_CLIENT_API_VERSION >> 16)) {
        *error = QStringLiteral("libmpv client API %1.%2 found, %3.x needed")
                     .arg(found >> 16)
                     .arg(found & 0xffff)
                     .arg(MPV_CLIENT_API_VERSION >> 16);
        return false;
    }
    return true;
}
