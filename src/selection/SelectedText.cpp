#include "SelectedText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <algorithm>

#include "core/TextInserter.h"
#include "platform/Clock.h"
#include "platform/KeySynthesizer.h"
#include "platform/Workspace.h"

namespace {

// Bounds every read below, so a hung application cannot stall the hotkeys.
constexpr double messagingTimeout = 0.25;

}  // namespace

SelectedText::SelectedText(Accessibility& accessibility, Workspace& workspace,
                           Pasteboard& pasteboard, KeySynthesizer& keys, Clock& clock,
                           QObject* parent)
    : QObject(parent),
      m_ax(accessibility),
      m_workspace(workspace),
      m_pasteboard(pasteboard),
      m_keys(keys),
      m_clock(clock) {}

SelectedText::Probe SelectedText::probe() const {
    const auto front = m_workspace.frontmostApplication();
    if (!front) {
        return Probe::undetermined();
    }
    const AXElement application = m_ax.applicationElement(front->processIdentifier);
    m_ax.setMessagingTimeout(application, messagingTimeout);
    const auto focused = m_ax.focusedElement(application);
    if (!focused) {
        return Probe::undetermined();
    }

    const auto selected = m_ax.string(*focused, QStringLiteral("AXSelectedText"));
    if (selected && hasContent(*selected)) {
        return Probe::selected(*selected);
    }
    const auto range = m_ax.range(*focused, QStringLiteral("AXSelectedTextRange"));
    if (!range || range->length != 0) {
        // A non-empty range whose text was not reported: only a copy can tell.
        return Probe::undetermined();
    }
    // A caret in an empty field says nothing: some fields report no text at all.
    const auto count = m_ax.integer(*focused, QStringLiteral("AXNumberOfCharacters"));
    if (count && *count >= 1) {
        return Probe::nothingSelected();
    }
    return Probe::undetermined();
}

QCoro::Task<std::optional<QString>> SelectedText::copy(CancelToken cancel) {
    QPointer<SelectedText> self(this);
    // The user's clipboard is saved before the copy replaces it; a slow owner is read on
    // the side while the loop goes on (the hotkey's release must still be seen).
    m_pasteboard.prefetch();
    while (m_pasteboard.isPrefetching()) {
        co_await m_clock.sleep(copyPollInterval, cancel);
        if (!self || cancel.isCancelled()) {
            co_return std::nullopt;
        }
    }
    const QList<PasteboardItem> saved = TextInserter::snapshot(m_pasteboard);
    const long changeCount = m_pasteboard.changeCount();
    m_keys.postChord(KeySynthesizer::Chord::Copy);

    // Waiting on the clock keeps the event loop running: the release of the hotkey must
    // still be seen meanwhile.
    for (int polls = 0; polls < copyPolls && m_pasteboard.changeCount() == changeCount; ++polls) {
        co_await m_clock.sleep(copyPollInterval, cancel);
        if (!self) {
            co_return std::nullopt;
        }
    }
    if (m_pasteboard.changeCount() == changeCount) {
        co_return std::nullopt;  // nothing was copied, so there is nothing to put back
    }

    std::optional<QString> text = m_pasteboard.string();
    if (isFromEmptySelection(m_pasteboard.items())) {
        text.reset();
    }
    m_pasteboard.clearContents();
    if (!saved.isEmpty()) {
        m_pasteboard.writeItems(saved);
    }
    if (!text || !hasContent(*text)) {
        co_return std::nullopt;
    }
    co_return text;
}

QCoro::Task<std::optional<QString>> SelectedText::read(CancelToken cancel) {
    const Probe answer = probe();
    if (answer.kind == Probe::Kind::text) {
        co_return std::optional<QString>(answer.text);
    }
    if (answer.kind == Probe::Kind::nothingSelected) {
        co_return std::nullopt;
    }
    std::optional<QString> copied = co_await copy(std::move(cancel));
    co_return copied;
}

bool SelectedText::hasContent(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar ch) { return !ch.isSpace(); });
}

bool SelectedText::isFromEmptySelection(const QList<PasteboardItem>& items) {
    // The code editor copies the whole current line when nothing is selected, and says so.
    for (const PasteboardItem& item : items) {
        for (const auto& [type, data] : item.representations) {
            if (type != PasteboardType::editorData) {
                continue;
            }
            const QJsonDocument json = QJsonDocument::fromJson(data);
            const QJsonValue flag = json.object().value(QStringLiteral("isFromEmptySelection"));
            return json.isObject() && flag.isBool() && flag.toBool();
        }
    }
    return false;
}
