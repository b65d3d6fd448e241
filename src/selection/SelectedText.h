#pragma once

#include <qcorotask.h>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

#include "AXAttributes.h"
#include "platform/CancelToken.h"
#include "platform/Pasteboard.h"

class Clock;
class KeySynthesizer;
class Workspace;

// Finds the text the user has selected in the focused element of the frontmost application.
// Accessibility is asked first: it answers at once and leaves the clipboard alone. Only when
// it cannot tell, the copy chord is posted and the clipboard read, then put back exactly as
// it was. Main thread only.
class SelectedText : public QObject {
    Q_OBJECT
public:
    // What accessibility alone can tell about the selection.
    struct Probe {
        enum class Kind {
            text,             // a selection with content
            nothingSelected,  // a caret in a non-empty text: nothing to do
            undetermined,     // accessibility cannot tell: copy instead
        };
        Kind kind = Kind::undetermined;
        QString text;  // only for Kind::text

        static Probe selected(const QString& text) { return {Kind::text, text}; }
        static Probe nothingSelected() { return {Kind::nothingSelected, {}}; }
        static Probe undetermined() { return {Kind::undetermined, {}}; }
        bool operator==(const Probe&) const = default;
    };

    /// The copy fallback looks at the clipboard this often, this many times, for the copy.
    static constexpr double copyPollInterval = 0.01;
    static constexpr int copyPolls = 30;

    SelectedText(Accessibility& accessibility, Workspace& workspace, Pasteboard& pasteboard,
                 KeySynthesizer& keys, Clock& clock, QObject* parent = nullptr);

    /// Asks the focused element of the frontmost application for its selection.
    Probe probe() const;
    /// Posts the copy chord and reads what lands on the clipboard, then restores every item
    /// the clipboard held. None when nothing was copied within about 0.3 seconds, or when the
    /// copy has no content. Cancelling ends the remaining waits at once; a copy that has
    /// landed is still read and the clipboard still restored.
    QCoro::Task<std::optional<QString>> copy(CancelToken cancel = {});
    /// The selection with content, from accessibility or else from the copy fallback; none
    /// when nothing is selected.
    QCoro::Task<std::optional<QString>> read(CancelToken cancel = {});

    /// True when some character is not whitespace (line breaks count as whitespace).
    static bool hasContent(const QString& text);

private:
    static bool isFromEmptySelection(const QList<PasteboardItem>& items);

    AXAttributes m_ax;
    Workspace& m_workspace;
    Pasteboard& m_pasteboard;
    KeySynthesizer& m_keys;
    Clock& m_clock;
};
