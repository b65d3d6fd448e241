#include "OverlayController.h"

#include <algorithm>
#include <limits>

#include "CaretLocator.h"
#include "OverlayWindow.h"
#include "platform/Clock.h"
#include "platform/Workspace.h"

namespace {

// Gap between the capsule and its anchor, above and below.
constexpr double gapAbove = 4;
constexpr double gapBelowCaret = 4;
// The pointer itself covers what sits just under it.
constexpr double gapBelowPointer = 22;

double maxY(const QRectF& rect) {
    return rect.y() + rect.height();
}

}  // namespace

OverlayController::OverlayController(Clock& clock, Workspace& workspace, CaretLocator& locator,
                                     OverlayWindow& window, QObject* parent)
    : QObject(parent),
      m_clock(clock),
      m_workspace(workspace),
      m_locator(locator),
      m_window(window) {
    // A wider message must not push the capsule's start off the screen's edge.
    connect(&m_model, &OverlayModel::capsuleWidthChanged, this, [this] {
        if (m_window.isVisible()) {
            reposition();
        }
    });
}

void OverlayController::show(bool promptMode) {
    m_model.setLevels(QList<double>(OverlayModel::levelCount, 0.0));
    m_model.setPromptMode(promptMode);
    lookUpCaret();
    present(OverlayModel::Phase::recording());
    if (!m_caret) {
        // Many applications publish their caret a moment after the focus changes.
        m_caretRetry = m_clock.singleShot(0.12, this, [this] { retryCaret(); });
    }
}

void OverlayController::retryCaret() {
    if (!m_window.isVisible() || m_caret) {
        return;
    }
    if (auto caret = m_locator.caretRect()) {
        m_caret = caret;
        m_followTimer.reset();
        reposition();
    }
}

void OverlayController::present(const OverlayModel::Phase& phase) {
    if (m_hideWorkItem) {
        m_hideWorkItem->invalidate();
    }
    const bool alreadyShowing = m_window.isVisible() && m_model.visible();
    m_model.setPhase(phase);
    reposition();
    if (!alreadyShowing) {
        // The view always starts its entrance from the hidden state.
        m_model.setVisible(false);
        m_window.show();
        m_clock.post(this, [this] { m_model.setVisible(true); });
    }
    if (!m_caret) {
        startFollowing();
    }
}

void OverlayController::hide(double after) {
    if (m_hideWorkItem) {
        m_hideWorkItem->invalidate();
    }
    // Both steps live in the same slot, so a present during the delay or during the exit
    // animation cancels whichever is pending.
    m_hideWorkItem = m_clock.singleShot(after, this, [this] {
        m_model.setVisible(false);
        m_hideWorkItem = m_clock.singleShot(0.2, this, [this] {
            m_window.orderOut();
            m_followTimer.reset();
        });
    });
}

void OverlayController::showMessage(const QString& text) {
    if (!m_window.isVisible()) {
        lookUpCaret();
    }
    present(OverlayModel::Phase::message(text));
    hide(2.5);
}

void OverlayController::showNotice(const QString& text) {
    const auto notice = OverlayModel::Phase::message(text);
    present(notice);
    m_noticeEnd = m_clock.singleShot(2.5, this, [this, notice] {
        if (m_model.phase() == notice) {  // nothing else has taken the pill meanwhile
            present(OverlayModel::Phase::recording());
        }
    });
}

void OverlayController::showPolishing(const QString& text, bool promptMode) {
    m_model.setPromptMode(promptMode);
    if (!m_window.isVisible() || !m_model.visible()) {
        lookUpCaret();
    }
    present(OverlayModel::Phase::polishing(text));
}

void OverlayController::setPromptMode(bool promptMode) {
    m_model.setPromptMode(promptMode);
}

void OverlayController::pushLevel(float level) {
    m_model.push(level);
}

void OverlayController::setWorking(const QString& text) {
    m_model.setPhase(OverlayModel::Phase::working(text));
}

void OverlayController::lookUpCaret() {
    m_caret = m_locator.caretRect();
}

void OverlayController::startFollowing() {
    if (m_followTimer) {
        return;
    }
    m_followTimer = m_clock.repeating(1.0 / 60, this, [this] { reposition(); });
}

void OverlayController::reposition() {
    const QRectF anchor = m_caret ? *m_caret : QRectF(m_workspace.mouseLocation(), QSizeF(0, 0));
    const double gapBelow = m_caret ? gapBelowCaret : gapBelowPointer;

    // The work area of the screen under the anchor (without panels); unbounded when there is
    // no screen.
    const QList<QRectF> screens = m_workspace.screenFrames();
    const QList<QRectF> visible = m_workspace.visibleFrames();
    std::optional<QRectF> area;
    const QRectF grown = anchor.adjusted(-1, -1, 1, 1);
    for (qsizetype i = 0; i < screens.size(); ++i) {
        if (screens[i].intersects(grown)) {
            area = visible.value(i, screens[i]);
            break;
        }
    }
    if (!area && !screens.isEmpty()) {
        area = visible.value(0, screens.first());
    }
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const double areaMinX = area ? area->x() : -infinity;
    const double areaMaxX = area ? area->x() + area->width() : infinity;
    const double areaMaxY = area ? maxY(*area) : infinity;

    double x = anchor.center().x() - panelWidth / 2;
    double y = maxY(anchor) + gapAbove - margin;
    const bool below = areaMaxY < y + panelHeight - margin;
    if (below) {
        y = anchor.y() - gapBelow + margin - panelHeight;
    }
    // The window may reach past a screen edge as far as the centred capsule leaves room.
    const double overhang = std::max(0.0, (panelWidth - m_model.capsuleWidth()) / 2);
    x = std::max(x, areaMinX - overhang);
    x = std::min(x, areaMaxX - panelWidth + overhang);

    m_model.setPlaceBelow(below);
    const QRectF frame(x, y, panelWidth, panelHeight);
    // At the 60 Hz following rate most ticks change nothing.
    if (m_window.frame() != frame) {
        m_window.setFrame(frame);
    }
}
