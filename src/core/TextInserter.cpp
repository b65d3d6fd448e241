#include "TextInserter.h"

#include <QTextBoundaryFinder>

#include "platform/Accessibility.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "service/UsageEventsPort.h"

namespace {

// What clipboard managers look for next to the text to leave it out of their history.
const QByteArray transientValue = QByteArrayLiteral("secret");

}  // namespace

TextInserter::TextInserter(Pasteboard& pasteboard, KeySynthesizer& keys,
                           Accessibility& accessibility, Clock& clock, UsageEventsPort& events,
                           QObject* parent)
    : QObject(parent),
      m_pasteboard(pasteboard),
      m_keys(keys),
      m_accessibility(accessibility),
      m_clock(clock),
      m_events(events) {}

TextInserter::~TextInserter() = default;

QList<PasteboardItem> TextInserter::snapshot(const Pasteboard& pasteboard) {
    QList<PasteboardItem> copies;
    for (const PasteboardItem& item : pasteboard.items()) {
        PasteboardItem copy;
        for (const auto& [type, data] : item.representations) {
            if (!data.isNull()) {  // null: the owner would not hand this type over
                copy.representations.append({type, data});
            }
        }
        copies.append(copy);
    }
    return copies;
}

int TextInserter::perceivedLength(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0) {
        ++count;
    }
    return count;
}

bool TextInserter::press(KeySynthesizer::Chord chord) {
    return m_keys.postChord(chord);
}

bool TextInserter::copy(const QString& text) {
    m_pasteboard.clearContents();
    return m_pasteboard.writeItems({PasteboardItem{{
        {PasteboardType::plainText, text.toUtf8()},
        {PasteboardType::transient, transientValue},
    }}});
}

bool TextInserter::insert(const QString& text) {
    m_restores.remove_if([](const Restore& r) { return !r.waiting(); });
    QList<PasteboardItem> saved = takeSaved();

    const bool written = copy(text);
    const long count = m_pasteboard.changeCount();
    const bool pressed = press(KeySynthesizer::Chord::Paste);
    traceMark("chord posted");

    QString failure;
    if (!written) {
        failure = QStringLiteral("clipboard");
    } else if (!pressed) {
        failure = QStringLiteral("keystroke");
    } else if (!m_accessibility.isProcessTrusted()) {
        failure = QStringLiteral("no_accessibility");
    }
    if (!failure.isEmpty()) {
        recordFailure(failure, text);
        if (written) {
            return false;  // the text stays where the user can paste it by hand
        }
    }

    Restore& pending = m_restores.emplace_back();
    pending.changeCount = count;
    pending.pastedAt = m_clock.now();
    pending.saved = std::move(saved);
    pending.timer = m_clock.singleShot(restoreDelay, this, [this, p = &pending] { restore(*p); });
    return failure.isEmpty();
}

QList<PasteboardItem> TextInserter::takeSaved() {
    // The clipboard still holds an earlier insert's text: take over what that insert saved,
    // or the user's own clipboard would be replaced by that text for good.
    for (Restore& pending : m_restores) {
        if (pending.waiting() && pending.changeCount == m_pasteboard.changeCount()) {
            pending.timer->invalidate();
            if (pending.poll) {
                pending.poll->invalidate();
            }
            return std::move(pending.saved);
        }
    }
    return snapshot(m_pasteboard);
}

void TextInserter::restore(Restore& pending) {
    const bool copiedMeanwhile = m_pasteboard.changeCount() != pending.changeCount;
    // A slow target (a remote desktop window, a busy editor) reads after our chord: giving the
    // user's clipboard back before that would paste it instead, a password perhaps.
    if (!copiedMeanwhile &&
        PasteLoan::staysOut(m_pasteboard.ownContentsRead(), pending.pastedAt, m_clock.now())) {
        if (!pending.poll) {
            pending.poll = m_clock.repeating(PasteLoan::pollInterval, this,
                                             [this, p = &pending] { restore(*p); });
        }
        return;
    }
    if (pending.poll) {
        pending.poll->invalidate();  // stops here; the handle goes with the entry later
    }
    QList<PasteboardItem> saved = std::move(pending.saved);
    if (copiedMeanwhile) {
        return;  // someone copied meanwhile: theirs wins
    }
    m_pasteboard.clearContents();
    if (!saved.isEmpty()) {
        m_pasteboard.writeItems(saved);
    }
}

void TextInserter::recordFailure(const QString& reason, const QString& text) {
    m_events.record(AppEventName::textInsertionFailed,
                    {{QStringLiteral("reason"), reason},
                     {QStringLiteral("characters"), static_cast<double>(perceivedLength(text))}},
                    m_clock.wallTime());
}
