#include "device_command.h"

#include "cli_command.h"
#include "repositories/util/util_repository.h"

int runDeviceCommand(const QStringList &args)
{
    if (!args.isEmpty())
        return cli::usage("mirelo-cli device-id");
    cli::print(UtilRepository::deriveDeviceId());
    return cli::kOk;
}
