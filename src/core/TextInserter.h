#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <list>
#include <memory>

#include "platform/KeySynthesizer.h"
#include "platform/PasteLoan.h"
#include "platform/Pasteboard.h"
#include "platform/Timer.h"

class Accessibility;
class Clock;
class UsageEventsPort;

// Types text into the focused application the way a user would: the text goes on the
// clipboard, marked so clipboard managers skip it, our paste chord follows, and the earlier
// clipboard comes back shortly after unless someone else wrote to it meanwhile. Main thread
// only.
class TextInserter : public QObject {
    Q_OBJECT
public:
    /// How long the pasted text stays on the clipboard at least before the earlier contents
    /// return; they wait longer for a target that has not read it yet, up to restoreLimit.
    static constexpr double restoreDelay = PasteLoan::restoreDelay;
    static constexpr double restoreLimit = PasteLoan::restoreLimit;

    TextInserter(Pasteboard& pasteboard, KeySynthesizer& keys, Accessibility& accessibility,
                 Clock& clock, UsageEventsPort& events, QObject* parent = nullptr);
    ~TextInserter() override;

    /// Pastes the text into the focused application. True when the clipboard took the text,
    /// the chord was posted and we may post keys; it does not prove the target took the
    /// paste. A failure records "text insertion failed" with its reason; a text that went on
    /// the clipboard but could not be pasted stays there.
    bool insert(const QString& text);
    /// Puts the text on the clipboard for the user to paste, marked for clipboard managers as
    /// one not to keep, like a pasted text; false when the clipboard did not take it.
    bool copy(const QString& text);
    /// Posts the paste or copy chord, marked as ours; false when it could not be posted.
    bool press(KeySynthesizer::Chord chord);

    /// A copy of every item of the clipboard with every representation that could be read.
    static QList<PasteboardItem> snapshot(const Pasteboard& pasteboard);
    /// The number of characters as the user sees them (an emoji with its modifier is one).
    static int perceivedLength(const QString& text);

private:
    struct Restore {
        long changeCount = 0;
        double pastedAt = 0;
        QList<PasteboardItem> saved;
        std::unique_ptr<Timer> timer;  // the earliest moment
        std::unique_ptr<Timer> poll;   // then, until the target has read the text
        bool waiting() const { return (timer && timer->isValid()) || (poll && poll->isValid()); }
    };
    QList<PasteboardItem> takeSaved();
    void restore(Restore& pending);
    void recordFailure(const QString& reason, const QString& text);

    Pasteboard& m_pasteboard;
    KeySynthesizer& m_keys;
    Accessibility& m_accessibility;
    Clock& m_clock;
    UsageEventsPort& m_events;
    std::list<Restore> m_restores;  // stable addresses for the timers' callbacks
};
