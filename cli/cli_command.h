#pragma once

#include <QStringList>

// Exit codes shared by every command.
namespace cli {
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

int usage(const char *line); // prints "usage: ..." to standard error, returns kUsage
int fail(const QString &message); // prints "mirelo-cli: ..." to standard error, returns kFailed
void print(const QString &text);  // standard output, UTF-8, with a newline
} // namespace cli
