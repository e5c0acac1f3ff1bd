#pragma once

#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <vector>

extern char **environ;

// Runs a program to its end with its standard output sent to `stdoutPath` ("/dev/null" by default) and gives
// its wall time and peak resident memory, as the kernel counted them.
struct ProcessFigures {
    bool ok = false;
    double ms = 0;
    long peakKiB = 0;
};

inline ProcessFigures runMeasured(const QString &program, const QStringList &args,
                                  const QString &stdoutPath = QStringLiteral("/dev/null"))
{
    std::vector<QByteArray> storage;
    storage.push_back(program.toLocal8Bit());
    for (const QString &a : args)
        storage.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (auto &s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray out = stdoutPath.toLocal8Bit();
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    ProcessFigures figures;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid) {
            figures.ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            figures.peakKiB = usage.ru_maxrss;
            figures.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return figures;
}
