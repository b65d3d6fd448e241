/*
 * Queues texts and passes them to the inserter in the order they came while the gate is open. Each
 * insert and each setter runs flush, so whichever call opens the gate sends out everything
 * waiting.
 */
#include "InsertionGate.h"

#include "TextInserter.h"

InsertionGate::InsertionGate(TextInserter& inserter, const Workspace& workspace, QObject* parent)
    : QObject(parent), m_inserter(inserter), m_workspace(workspace) {}

void InsertionGate::insert(const QString& text, std::function<void(Delivery)> done,
                           std::optional<InsertionTarget> target) {
    m_waiting.push_back({text, std::move(done), std::move(target)});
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
    // isOpen is checked again on each turn, so a done callback that closes the gate leaves the
    // remaining texts waiting.
    while (isOpen() && !m_waiting.empty()) {
        Waiting next = std::move(m_waiting.front());
        m_waiting.pop_front();
        Delivery delivery = Delivery::copied;
        // Only a given target whose focus has moved takes the copy branch; with no target, or a
        // still-focused one, the text is pasted.
        if (next.target && !next.target->isStillFocused(InsertionTarget::current(m_workspace))) {
            m_inserter.copy(next.text);
        } else {
            delivery = m_inserter.insert(next.text) ? Delivery::pasted : Delivery::failed;
        }
        if (next.done) {
            next.done(delivery);
        }
    }
    m_flushing = false;
}
