#pragma once

#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <optional>

#include "InsertionTarget.h"

class TextInserter;
class Workspace;

// Holds the texts meant for the focused application while our paste could not reach it: while
// a recording has the keyboard caught (the chord would go to the catcher), and while the user
// holds a modifier that would turn the paste into another shortcut (Ctrl+V with Alt is not a
// paste). Once both are over, the texts go out in the order they came, without a time limit.
// A text meant for a window is pasted only if that window still has the focus; otherwise it
// is left on the clipboard for the user.
class InsertionGate : public QObject {
    Q_OBJECT
public:
    enum class Delivery {
        pasted,  // the paste was posted
        copied,  // the focus moved elsewhere: the text is on the clipboard instead
        failed,  // the paste could not be posted
    };

    InsertionGate(TextInserter& inserter, const Workspace& workspace, QObject* parent = nullptr);

    /// Pastes the text now when nothing holds it, else once nothing does; done, when given,
    /// learns what became of it. With a target, only into that target.
    void insert(const QString& text, std::function<void(Delivery)> done = {},
                std::optional<InsertionTarget> target = std::nullopt);
    void setKeyboardCaught(bool caught);
    void setModifiersHeld(bool held);
    bool isOpen() const { return !m_caught && !m_modifiersHeld; }
    /// Texts waiting.
    std::size_t waiting() const { return m_waiting.size(); }

private:
    void flush();

    struct Waiting {
        QString text;
        std::function<void(Delivery)> done;
        std::optional<InsertionTarget> target;
    };
    TextInserter& m_inserter;
    const Workspace& m_workspace;
    bool m_caught = false;
    bool m_modifiersHeld = false;
    bool m_flushing = false;
    std::deque<Waiting> m_waiting;
};
