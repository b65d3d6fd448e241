#pragma once

#include <qcorotask.h>
#include <QTest>
#include <optional>

// Runs the event loop until the task has finished (the real HTTP stack needs it). A task
// that hangs for ten seconds ends the run instead of stalling it.
template <typename T>
T awaitTask(QCoro::Task<T> task) {
    std::optional<T> result;
    auto wrapper = [](QCoro::Task<T> inner, std::optional<T>& out) -> QCoro::Task<> {
        out.emplace(co_await inner);
    }(std::move(task), result);
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 10000)) {
        qFatal("a task did not finish");
    }
    return std::move(*result);
}
