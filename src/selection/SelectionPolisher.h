#pragma once

#include <qcorotask.h>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "SelectedText.h"
#include "core/InsertionTarget.h"
#include "core/ports/PolisherPort.h"
#include "platform/CancelToken.h"
#include "platform/Platform.h"
#include "platform/RunningApplication.h"
#include "service/Result.h"
#include "service/TextCleaner.h"

class Backend;
class OverlayController;
class Settings;
class TextInserter;

// The hold-Ctrl flow: reads the selection, has the service rewrite it, and pastes the answer
// over the still-selected text while the key is held. Letting go cancels, and nothing
// changes. One polish at a time; main thread only.
class SelectionPolisher : public PolisherPort {
    Q_OBJECT
public:
    /// Longer selections are refused, counted in characters as the user sees them.
    static constexpr int maximumLength = 20000;

    /// The rewriting request: the text, the mode, and a token that aborts it.
    using Clean = std::function<QCoro::Task<Result<QString>>(QString text, TextCleaner::Mode mode,
                                                             CancelToken cancel)>;

    /// The default request is the service's rewrite of a selection with the cleanup model of
    /// the settings.
    SelectionPolisher(Platform platform, OverlayController& overlay, TextInserter& inserter,
                      Backend& backend, Settings& settings, QObject* parent = nullptr);

    /// True from start until the polish task has ended.
    bool isRunning() const override { return m_job.has_value(); }
    /// The mode of the current polish.
    bool promptMode() const override { return m_promptMode; }
    /// Switches the running polish to the other mode; its request starts again in that mode.
    void setPromptMode(bool promptMode) override;
    /// Aborts the request in flight, if any; the polish asks again.
    void cancelRequest() override;
    /// Starts polishing the selection of the frontmost application; false, and nothing
    /// changes, while a polish is already running.
    bool start(bool promptMode) override;
    /// Abandons the running polish: the pill goes at once and the text stays as it is.
    void cancel() override;

    Clean clean;

private:
    QCoro::Task<> run(CancelToken job);
    QCoro::Task<> polish(CancelToken job);
    void showPill(bool promptMode);
    void deliver(const QString& text, bool promptMode);
    void fail(const Error& error);

    Clock& m_clock;
    Workspace& m_workspace;
    OverlayController& m_overlay;
    TextInserter& m_inserter;
    SelectedText m_selectedText;
    bool m_promptMode = false;
    std::optional<CancelToken> m_job;
    std::optional<CancelToken> m_request;
    bool m_pillShown = false;
    // The application in front when the polish started: the answer is typed only into it.
    // Where the selection was: the answer goes there only.
    InsertionTarget m_front;
};
