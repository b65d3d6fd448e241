#include "InsertionGate.h"

#include "TextInserter.h"

InsertionGate::InsertionGate(TextInserter& inserter, QObject* parent)
    : QObject(parent), m_inserter(inserter) {}

void InsertionGate::insert(const QString& text, std::function<void(bool)> done) {
    m_waiting.push_back({text, std::move(done)});
    flush();
}

void InsertionGate::setKeyboardCaught(bool caught) {
    m_caught = caught;
    flush();
}

void InsertionGate::setModifiersHeld(bool held) {
    m_modifiersHeld = held;
    flush();
}

void InsertionGate::flush() {
    // A done callback may insert again: that text joins the queue and goes out in this loop.
    if (m_flushing) {
        return;
    }
    m_flushing = true;
    while (isOpen() && !m_waiting.empty()) {
        Waiting next = std::move(m_waiting.front());
        m_waiting.pop_front();
        const bool pasted = m_inserter.insert(next.text);
        if (next.done) {
            next.done(pasted);
        }
    }
    m_flushing = false;
}
