#pragma once

#include <QObject>
#include <QString>
#include <deque>
#include <functional>

class TextInserter;

// Holds the texts meant for the focused application while our paste could not reach it: while
// a recording has the keyboard caught (the chord would go to the catcher), and while the user
// holds a modifier that would turn the paste into another shortcut (Ctrl+V with Alt is not a
// paste). Once both are over, the texts go out in the order they came, without a time limit.
class InsertionGate : public QObject {
    Q_OBJECT
public:
    explicit InsertionGate(TextInserter& inserter, QObject* parent = nullptr);

    /// Pastes the text now when nothing holds it, else once nothing does; done, when given,
    /// learns whether the paste was posted.
    void insert(const QString& text, std::function<void(bool pasted)> done = {});
    void setKeyboardCaught(bool caught);
    void setModifiersHeld(bool held);
    bool isOpen() const { return !m_caught && !m_modifiersHeld; }
    /// Texts waiting.
    std::size_t waiting() const { return m_waiting.size(); }

private:
    void flush();

    struct Waiting {
        QString text;
        std::function<void(bool)> done;
    };
    TextInserter& m_inserter;
    bool m_caught = false;
    bool m_modifiersHeld = false;
    bool m_flushing = false;
    std::deque<Waiting> m_waiting;
};
