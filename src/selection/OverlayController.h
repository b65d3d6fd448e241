#pragma once

#include <QObject>
#include <QRectF>
#include <memory>
#include <optional>

#include "OverlayModel.h"
#include "core/ports/OverlayPort.h"
#include "platform/Timer.h"

class CaretLocator;
class Clock;
class OverlayWindow;
class Workspace;

// Places the pill next to the caret, or next to the pointer while no caret is known, and
// shows and hides it with its animation steps. Main thread only.
class OverlayController : public QObject, public OverlayPort {
    Q_OBJECT
public:
    /// The window's fixed size and the transparent margin around the capsule inside it.
    static constexpr double panelWidth = 420;
    static constexpr double panelHeight = 96;
    static constexpr double margin = 16;

    OverlayController(Clock& clock, Workspace& workspace, CaretLocator& locator,
                      OverlayWindow& window, QObject* parent = nullptr);

    /// The state the view draws; lives as long as the controller.
    OverlayModel& model() { return m_model; }

    /// Begins a recording display: nine empty bars, the given mode, at the caret.
    void show(bool promptMode) override;
    /// Shows the pill in the given phase at the current anchor, animating it in unless it
    /// is already shown.
    void present(const OverlayModel::Phase& phase);
    /// Hides the pill after the given seconds; 0 means on the next turn.
    void hide(double after) override;
    /// Shows a message for 2.5 seconds, keeping the anchor of a pill already on screen.
    void showMessage(const QString& text) override;
    void showNotice(const QString& text) override;
    /// Shows polishing progress; the caller hides it.
    void showPolishing(const QString& text, bool promptMode);
    /// Recolours the badge in place.
    void setPromptMode(bool promptMode) override;
    /// Feeds one level reading to the bars.
    void pushLevel(float level) override;
    /// Shows progress text in place.
    void setWorking(const QString& text) override;

private:
    void retryCaret();
    void reposition();
    void startFollowing();
    void lookUpCaret();

    Clock& m_clock;
    Workspace& m_workspace;
    CaretLocator& m_locator;
    OverlayWindow& m_window;
    OverlayModel m_model;
    std::unique_ptr<Timer> m_hideWorkItem;
    std::unique_ptr<Timer> m_noticeEnd;
    std::unique_ptr<Timer> m_followTimer;
    std::unique_ptr<Timer> m_caretRetry;
    // The anchor in desktop coordinates; none while following the pointer.
    std::optional<QRectF> m_caret;
};
