/*
 * Prints DeviceIdentity's derived identifier for this machine; any argument prints the usage line
 * instead.
 */
#include "device_command.h"

#include "cli_command.h"
#include "repositories/util/device_identity.h"

int runDeviceCommand(const QStringList &args)
{
    if (!args.isEmpty())
        return cli::usage("mirelo-cli device-id");
    cli::print(DeviceIdentity::deriveDeviceId());
    return cli::kOk;
}
