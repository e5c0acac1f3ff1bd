#pragma once

#include <optional>

// The options the program answers before any window object exists, so that they work without a display.
namespace command_line {

// The exit status when argv asks for --version or --help (answered on standard output); nullopt when the
// program should start. Other arguments are left to Qt (which takes -platform, --platform and the like) and
// whatever it leaves is refused once the application object exists.
std::optional<int> answerEarly(int argc, char *argv[]);

} // namespace command_line
