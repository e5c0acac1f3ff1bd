#pragma once

#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

extern char **environ;

// Runs a program to its end with its standard output sent to `stdoutPath` ("/dev/null" by default) and gives
// its wall time and peak resident memory (its VmHWM, sampled every 2 ms while it runs).
struct ProcessFigures {
    bool ok = false;
    double ms = 0;
    long peakKiB = 0;
};

// VmHWM of a running process, in KiB; 0 when it cannot be read (the process is ending).
inline long highWaterKiB(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", int(pid));
    FILE *status = std::fopen(path, "r");
    if (!status)
        return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1)
            break;
    std::fclose(status);
    return kib;
}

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
        // The kernel's ru_maxrss keeps, across exec, the peak of the memory the child started in, which a
        // spawned child shares with this process until its exec: a benchmark holding a large catalogue
        // would see its own peak as the child's. The child's own peak is its VmHWM, read while it runs.
        long sampledKiB = 0;
        pid_t done = 0;
        while ((done = wait4(pid, &status, WNOHANG, &usage)) == 0) {
            sampledKiB = std::max(sampledKiB, highWaterKiB(pid));
            ::usleep(2000);
        }
        if (done == pid) {
            figures.ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            figures.peakKiB = sampledKiB > 0 ? sampledKiB : usage.ru_maxrss;
            figures.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return figures;
}
