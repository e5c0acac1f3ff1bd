#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <type_traits>

// Awaiting in tests, always bounded. QCoro's own waitFor waits for ever; a hung request would stall the
// whole run until ctest kills it without saying where. Call it qualified, `bounded::waitFor(task)`: argument
// lookup also finds QCoro::waitFor for a task, and the two would be ambiguous.
namespace bounded {

using namespace std::chrono_literals;
#if defined(__SANITIZE_ADDRESS__)
// The instrumented build (scripts/test-sanitizers) runs two to five times slower: a big playlist parse that
// takes seconds otherwise can take half a minute there.
inline constexpr std::chrono::milliseconds kDefaultTimeout = 90s;
#else
inline constexpr std::chrono::milliseconds kDefaultTimeout = 30s;
#endif

namespace detail {
template <class T> struct Outcome {
    std::optional<T> value;
    bool done = false;
};
template <> struct Outcome<void> {
    bool done = false;
};

template <class T> QCoro::Task<> settle(QCoro::Task<T> task, Outcome<T> *outcome, QEventLoop *loop)
{
    if constexpr (std::is_void_v<T>)
        co_await std::move(task);
    else
        outcome->value.emplace(co_await std::move(task));
    outcome->done = true;
    loop->quit();
}
} // namespace detail

// Runs the event loop until `task` is done and gives its result. On a time-out the test fails and the
// process ends at once: the abandoned coroutine could later resume into locals that no longer exist.
template <class T> T waitFor(QCoro::Task<T> task, std::chrono::milliseconds timeout = kDefaultTimeout)
{
    detail::Outcome<T> outcome;
    QEventLoop loop;
    auto running = detail::settle(std::move(task), &outcome, &loop);
    if (!outcome.done) {
        QTimer::singleShot(timeout, &loop, [&loop] { loop.exit(1); });
        if (loop.exec() != 0 && !outcome.done) {
            const char *function = QTest::currentTestFunction();
            std::fprintf(stderr, "FAIL!  : %s: an awaited task did not finish within %lld ms\n",
                         function ? function : "(outside a test function)", qlonglong(timeout.count()));
            std::fflush(stderr);
            std::_Exit(EXIT_FAILURE);
        }
    }
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome.value);
}

// Spins the event loop until `condition` holds; false when it still does not after `timeout`. Use it in
// place of a fixed sleep: QVERIFY(waitUntil([&] { return ...; }));
[[nodiscard]] inline bool waitUntil(const std::function<bool()> &condition,
                                    std::chrono::milliseconds timeout = kDefaultTimeout)
{
    return QTest::qWaitFor(condition, int(timeout.count()));
}

} // namespace bounded

using bounded::waitUntil;
