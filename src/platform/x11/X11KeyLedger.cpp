#include "X11KeyLedger.h"

#include <QMutexLocker>

#include "platform/Clock.h"

X11KeyLedger::X11KeyLedger(const Clock& clock) : m_clock(clock) {}

void X11KeyLedger::expect(int keycode, bool press) {
    const double deadline = m_clock.now() + expiry;
    QMutexLocker lock(&m_mutex);
    m_entries.push_back({keycode, press, deadline});
}

bool X11KeyLedger::takeIfOurs(int keycode, bool press) {
    const double now = m_clock.now();
    QMutexLocker lock(&m_mutex);
    while (!m_entries.empty() && m_entries.front().deadline < now) {
        m_entries.pop_front();
    }
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->keycode == keycode && it->press == press) {
            m_entries.erase(it);
            return true;
        }
    }
    return false;
}

void X11KeyLedger::clear() {
    QMutexLocker lock(&m_mutex);
    m_entries.clear();
}
