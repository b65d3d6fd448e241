/*
 * Copies share one heap state, so cancel marks the flag once and drains the callbacks, onCancel
 * registers a callback or runs it at once, and removeCallback drops one by id.
 */
#include "CancelToken.h"

CancelToken::CancelToken() : m_state(std::make_shared<State>()) {}

void CancelToken::cancel() const {
    if (m_state->cancelled) {
        return;
    }
    m_state->cancelled = true;
    // Moving the list out first means a callback that registers or removes another cannot disturb
    // this loop.
    auto callbacks = std::move(m_state->callbacks);
    m_state->callbacks.clear();
    for (auto& entry : callbacks) {
        entry.second();
    }
}

bool CancelToken::isCancelled() const {
    return m_state->cancelled;
}

int CancelToken::onCancel(std::function<void()> fn) const {
    const int id = ++m_state->nextId;
    if (m_state->cancelled) {
        fn();
        return id;
    }
    m_state->callbacks.emplace_back(id, std::move(fn));
    return id;
}

void CancelToken::removeCallback(int id) const {
    std::erase_if(m_state->callbacks, [id](const auto& entry) { return entry.first == id; });
}
