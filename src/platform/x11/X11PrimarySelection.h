#pragma once

#include <QList>
#include <QObject>
#include <memory>

#include "platform/Pasteboard.h"
#include "platform/Timer.h"

class Clock;

// Lends the clipboard's contents to PRIMARY, the selection that xterm pastes with
// Shift+Insert, and gives PRIMARY its earlier contents back shortly after, unless someone
// selected something meanwhile. Main thread only.
class X11PrimarySelection : public QObject {
    Q_OBJECT
public:
    /// As long as the clipboard keeps a pasted text before it comes back.
    static constexpr double restoreDelay = 0.6;

    explicit X11PrimarySelection(Clock& clock, QObject* parent = nullptr);

    /// Copies the clipboard into PRIMARY; false when there is no desktop clipboard.
    bool lendClipboard();

private:
    void restore();

    Clock& m_clock;
    QList<PasteboardItem> m_saved;
    std::unique_ptr<Timer> m_restore;
};
