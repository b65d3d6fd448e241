#pragma once

#include <QList>
#include <QObject>
#include <memory>

#include "platform/PasteLoan.h"
#include "platform/Pasteboard.h"
#include "platform/Timer.h"

class Clock;

// Lends the clipboard's contents to PRIMARY, the selection that xterm pastes with
// Shift+Insert, and gives PRIMARY its earlier contents back once the target has read the
// loan (0.6 s at the earliest, 5 s at the latest), unless someone selected something
// meanwhile. Main thread only.
class X11PrimarySelection : public QObject {
    Q_OBJECT
public:
    /// As long as the clipboard keeps a pasted text before it comes back.
    static constexpr double restoreDelay = PasteLoan::restoreDelay;
    /// The longest a loan nobody reads stays out.
    static constexpr double restoreLimit = PasteLoan::restoreLimit;

    explicit X11PrimarySelection(Clock& clock, QObject* parent = nullptr);

    /// Copies the clipboard into PRIMARY; false when there is no desktop clipboard.
    bool lendClipboard();

signals:
    /// Another client read the loan: the paste reached its target.
    void lentRead();

private:
    bool onLoan() const;
    void restore();

    Clock& m_clock;
    QList<PasteboardItem> m_saved;
    double m_lentAt = 0;
    bool m_read = false;
    std::unique_ptr<Timer> m_restore;  // the earliest moment
    std::unique_ptr<Timer> m_poll;     // then, until the loan was read
};
