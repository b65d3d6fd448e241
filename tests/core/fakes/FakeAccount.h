/*
 * FakeAccount logs each AccountPort call into the shared list. When holdStart is set, start() logs
 * account.start and suspends on Gate, which stores the coroutine handle in m_waiting.
 * finishStart() later resumes it so that account.started is logged. Only the last held start is
 * remembered.
 */
#pragma once

#include <QStringList>
#include <coroutine>

#include "service/AccountPort.h"

// An account whose start the test can hold back until it calls finishStart().
class FakeAccount : public AccountPort {
public:
    explicit FakeAccount(QStringList& log) : m_log(log) {}
    void configure(const QString& key, const QString& bundle) override {
        m_log << QStringLiteral("account.configure %1 %2").arg(key, bundle);
    }
    QCoro::Task<> start() override {
        m_log << QStringLiteral("account.start");
        if (holdStart) {
            co_await Gate{this};
        }
        m_log << QStringLiteral("account.started");
    }
    QCoro::Task<> refresh() override {
        m_log << QStringLiteral("account.refresh");
        co_return;
    }
    bool isSignedIn() const override { return signedIn; }

    /// Lets a held start finish.
    void finishStart() {
        // std::exchange clears m_waiting before resuming, so the handle is resumed once and a
        // second call does nothing.
        if (auto handle = std::exchange(m_waiting, {})) {
            handle.resume();
        }
    }

    // Returned as is by isSignedIn().
    bool signedIn = true;
    bool holdStart = false;

private:
    struct Gate {
        FakeAccount* owner;
        // Always suspends, handing the handle to await_suspend.
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { owner->m_waiting = handle; }
        void await_resume() const noexcept {}
    };
    QStringList& m_log;
    std::coroutine_handle<> m_waiting;
};
