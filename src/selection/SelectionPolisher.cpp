#include "SelectionPolisher.h"

#include <QPointer>
#include <utility>

#include "OverlayController.h"
#include "core/TextInserter.h"
#include "platform/Clock.h"
#include "platform/DesktopWording.h"
#include "platform/Pasteboard.h"
#include "platform/Workspace.h"
#include "service/Backend.h"
#include "service/Settings.h"

namespace {

// A selection cut into the whitespace before it, the text that is sent, and the whitespace
// after it; the two runs go back around the answer so the surrounding layout survives.
struct Split {
    QString leading;
    QString trimmed;
    QString trailing;
};

Split split(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace()) {
        ++start;
    }
    qsizetype end = text.size();
    while (end > start && text.at(end - 1).isSpace()) {
        --end;
    }
    return {text.left(start), text.mid(start, end - start), text.mid(end)};
}

TextCleaner::Mode modeFor(bool promptMode) {
    return promptMode ? TextCleaner::Mode::prompt : TextCleaner::Mode::cleanup;
}

}  // namespace

SelectionPolisher::SelectionPolisher(Platform platform, OverlayController& overlay,
                                     TextInserter& inserter, Backend& backend, Settings& settings,
                                     QObject* parent)
    : PolisherPort(parent),
      clean([&backend, &settings](QString text, TextCleaner::Mode mode, CancelToken cancel) {
          return backend.clean(std::move(text), mode, true, settings.cleanupModel(),
                               std::move(cancel));
      }),
      m_clock(platform.clock),
      m_workspace(platform.workspace),
      m_overlay(overlay),
      m_inserter(inserter),
      m_selectedText(platform.accessibility, platform.workspace, platform.pasteboard, platform.keys,
                     platform.clock) {}

bool SelectionPolisher::start(bool promptMode) {
    if (m_job) {
        return false;  // a second press while busy is ignored, its mode too
    }
    m_promptMode = promptMode;
    m_front = InsertionTarget::current(m_workspace);
    const CancelToken job;
    m_job = job;
    run(job);
    return true;
}

void SelectionPolisher::cancel() {
    if (!m_job) {
        return;
    }
    // Copies: an aborted request may resume the task right here, and its end clears them.
    const CancelToken job = *m_job;
    const std::optional<CancelToken> request = m_request;
    const bool pillShown = std::exchange(m_pillShown, false);
    job.cancel();
    if (request) {
        request->cancel();
    }
    if (pillShown) {
        m_overlay.hide(0);
    }
}

void SelectionPolisher::setPromptMode(bool promptMode) {
    if (!m_job || promptMode == m_promptMode) {
        return;
    }
    m_promptMode = promptMode;
    cancelRequest();
}

void SelectionPolisher::cancelRequest() {
    if (m_request) {
        const CancelToken request = *m_request;
        request.cancel();
    }
}

QCoro::Task<> SelectionPolisher::run(CancelToken job) {
    QPointer<SelectionPolisher> self(this);
    co_await polish(job);
    if (self) {
        m_job.reset();
        m_request.reset();
        m_pillShown = false;
        emit finished();
    }
}

QCoro::Task<> SelectionPolisher::polish(CancelToken job) {
    QPointer<SelectionPolisher> self(this);
    const std::optional<QString> text = co_await m_selectedText.read(job);
    if (!self || !text || job.isCancelled()) {
        co_return;
    }
    if (!isAllowed()) {
        co_return;  // the check has told the user why
    }
    if (TextInserter::perceivedLength(*text) > maximumLength) {
        m_overlay.showMessage(
            QStringLiteral("That's too much to polish in one go. Select a shorter part."));
        co_return;
    }
    emit soundWanted(QStringLiteral("Tink"));
    m_pillShown = true;
    const Split parts = split(*text);

    std::optional<Result<QString>> outcome;
    bool usedMode = m_promptMode;
    while (!outcome) {
        usedMode = m_promptMode;
        showPill(usedMode);
        const CancelToken request;
        m_request = request;
        Result<QString> result = co_await clean(parts.trimmed, modeFor(usedMode), request);
        if (!self || job.isCancelled()) {
            co_return;  // cancel() has hidden the pill; a late answer is dropped
        }
        m_request.reset();
        if (m_promptMode == usedMode && !request.isCancelled()) {
            outcome.emplace(std::move(result));
            continue;
        }
        // The request was aborted for a mode change. An abort may resume this task inside
        // the caller's cancel: ask again on the next turn instead of from within that call.
        co_await m_clock.sleep(0, job);
        if (!self || job.isCancelled()) {
            co_return;
        }
    }

    m_pillShown = false;
    if (!outcome->ok()) {
        fail(outcome->error());
        co_return;
    }
    deliver(parts.leading + outcome->value() + parts.trailing, usedMode);
}

void SelectionPolisher::showPill(bool promptMode) {
    m_overlay.showPolishing(
        promptMode ? QStringLiteral("Writing prompt…") : QStringLiteral("Polishing…"), promptMode);
}

void SelectionPolisher::deliver(const QString& text, bool promptMode) {
    emit polished(text);
    if (m_front.isStillFocused(InsertionTarget::current(m_workspace))) {
        m_overlay.hide(0);
        emit soundWanted(QStringLiteral("Pop"));
        m_inserter.insert(text);  // pasted over the selection; the application's undo restores it
        return;
    }
    // Typing into whatever is in front now would hit the wrong application: the answer
    // stays on the clipboard for the user to paste.
    m_inserter.copy(text);
    m_overlay.showMessage(DesktopWording::adapt(
        promptMode ? QStringLiteral("Prompt copied. Paste it with ⌘V.")
                   : QStringLiteral("Polished text copied. Paste it with ⌘V.")));
}

void SelectionPolisher::fail(const Error& error) {
    m_overlay.showMessage(QStringLiteral("Couldn't polish, your text is unchanged. ") +
                          error.description);
    emit failed(error);
}
