#pragma once

#include <optional>

// The options the program answers before any window object exists, so that they work without a display.
namespace command_line {

// The exit status when argv asks for --version or --help (answered on standard output) or holds an option
// the program does not know (answered on standard error); nullopt when the program should start.
std::optional<int> answerEarly(int argc, char *argv[]);

} // namespace command_line
