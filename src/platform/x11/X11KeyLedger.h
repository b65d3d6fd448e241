#pragma once

#include <QMutex>
#include <deque>

class Clock;

// What we injected and the monitor has not seen yet. X11 events carry no user data, so the
// injector notes each key event before sending it, and the monitor takes the oldest note of
// the same key and direction: a match is ours. Used from the main thread and the monitor's.
class X11KeyLedger {
public:
    /// How long a note waits for its event; the server answers in milliseconds.
    static constexpr double expiry = 0.5;

    /// The clock's now() is read from the monitor's thread too.
    explicit X11KeyLedger(const Clock& clock);

    /// Notes a key event about to be injected; call before the request is sent.
    void expect(int keycode, bool press);
    /// True, consuming the note, when an event of that key and direction is ours.
    bool takeIfOurs(int keycode, bool press);
    /// Forgets every note (the injection failed).
    void clear();

private:
    struct Entry {
        int keycode;
        bool press;
        double deadline;
    };

    const Clock& m_clock;
    QMutex m_mutex;
    std::deque<Entry> m_entries;
};
