#pragma once

// Waiting for a coroutine in a test: the task's failure ends the wait and is rethrown, and a task
// that never ends stops the program with a message instead of hanging it (QCoro's own waitFor
// waits for ever when the task throws).

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace TarelBarcode::Testing {

// Below CTest's time-out, so that a task that never ends is reported as one.
inline constexpr std::chrono::milliseconds AwaitLimit{90000};

namespace AwaitDetail {

template <class T>
struct Outcome {
    bool done = false;
    std::exception_ptr failure;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    QPointer<QEventLoop> loop;
};

// Holds the outcome, not the caller's stack: a task that ends late finds only the shared record.
template <class T>
QCoro::Task<> Watch(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            outcome->value.emplace(co_await std::move(task));
    } catch (...) {
        outcome->failure = std::current_exception();
    }
    outcome->done = true;
    if (outcome->loop) outcome->loop->quit();
}

}  // namespace AwaitDetail

// Runs the event loop until the task ends, gives its result or rethrows its failure. A task still
// running after the limit ends the program: its frame would resume later over a finished test.
template <class T>
T Await(QCoro::Task<T>&& task, std::chrono::milliseconds limit = AwaitLimit)
{
    auto outcome = std::make_shared<AwaitDetail::Outcome<T>>();
    QEventLoop loop;
    outcome->loop = &loop;
    AwaitDetail::Watch<T>(std::move(task), outcome);
    if (!outcome->done) {
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!outcome->done) {
        std::fprintf(stderr, "FAILED: an awaited task did not end within %lld ms; the test program stops here\n",
                     static_cast<long long>(limit.count()));
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (outcome->failure) std::rethrow_exception(outcome->failure);
    if constexpr (!std::is_void_v<T>) return std::move(*outcome->value);
}

template <class T>
T Await(QCoro::Task<T>& task, std::chrono::milliseconds limit = AwaitLimit)
{
    return Await(std::move(task), limit);
}

}  // namespace TarelBarcode::Testing
