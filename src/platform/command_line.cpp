/*
 * Answers --help and --version from argv before any window exists, printing the answer to standard
 * output and returning an exit status, or returns nullopt so start-up goes on. The version is read
 * from the bundled environment asset. If that asset cannot be loaded, the error goes to standard
 * error with status 1.
 */
#include "platform/command_line.h"

#include "shared/config/env_asset.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char *kHelp =
    "Usage: mirelo [--help] [--version]\n"
    "\n"
    "Mirelo plays the live channels, movies and series of IPTV subscriptions.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -v, --version  show the version and exit\n"
    "\n"
    "A second start hands over to the window already open for the same data folder.\n"
    "Installation settings: $MIRELO_CONFIG, else mirelo/mirelo.conf in the XDG\n"
    "configuration folders. Data: $XDG_DATA_HOME/mirelo/localData.\n";

} // namespace

namespace command_line {

std::optional<int> answerEarly(int argc, char *argv[])
{
    // The first recognised option wins; unrecognised arguments before it are skipped here, not
    // refused.
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (std::strcmp(arg, "--version") == 0 || std::strcmp(arg, "-v") == 0) {
            QString error;
            const auto env = env_asset::load(env_asset::kBundledPath, &error);
            if (!env) {
                std::fprintf(stderr, "mirelo: %s\n", qPrintable(error));
                return 1;
            }
            std::printf("mirelo %s\n", qPrintable(env_asset::appVersion(*env)));
            return 0;
        }
    }
    return std::nullopt;
}

} // namespace command_line
