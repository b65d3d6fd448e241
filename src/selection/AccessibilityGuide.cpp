#include "AccessibilityGuide.h"

#include <algorithm>

#include "GuidePanel.h"
#include "core/Permissions.h"
#include "platform/Accessibility.h"
#include "platform/Clock.h"
#include "platform/WindowList.h"
#include "platform/Workspace.h"
#include "service/AppEvents.h"

namespace {

// The settings window's sidebar: the card centres over the part right of it.
constexpr double sidebarWidth = 230;
// Space kept between the card and the window's right edge, and above the screen's bottom.
constexpr double rightInset = 12;
constexpr double bottomInset = 14;
constexpr double screenInset = 8;
// The card window is larger than the card, leaving room for its shadow and entrance.
constexpr double panelMargin = 36;

}  // namespace

AccessibilityGuide::AccessibilityGuide(Clock& clock, Workspace& workspace,
                                       Accessibility& accessibility, const WindowList& windows,
                                       AppEvents& events, GuidePanel& card, GuidePanel& coach,
                                       QString settingsAppId, QObject* parent)
    : QObject(parent),
      m_clock(clock),
      m_workspace(workspace),
      m_accessibility(accessibility),
      m_windows(windows),
      m_events(events),
      m_card(card),
      m_coach(coach),
      m_settingsAppId(std::move(settingsAppId)) {
    connect(&workspace, &Workspace::applicationActivated, this,
            [this](const RunningApplication& application) { frontAppChanged(application); });
    connect(&m_model, &GuideModel::visibleChanged, this, &AccessibilityGuide::visibilityChanged);
    connect(&m_model, &GuideModel::dragBegan, this, [this] {
        // The drag runs over the card; it must not catch its own drop.
        m_card.setIgnoresMouseEvents(true);
        m_events.dragStarted();
    });
    connect(&m_model, &GuideModel::dragFinished, this, [this](bool accepted) {
        m_card.setIgnoresMouseEvents(false);
        m_events.dragEnded(accepted);
    });
}

AccessibilityGuide::~AccessibilityGuide() = default;

void AccessibilityGuide::arm() {
    if (m_accessibility.isProcessTrusted()) {
        return;
    }
    m_armed = true;
    m_model.setStep(GuideModel::Step::drag);
    m_model.setOfferReset(false);
    frontAppChanged(m_workspace.frontmostApplication());
}

void AccessibilityGuide::disarm() {
    m_armed = false;
    m_timer.reset();
    hide();
}

void AccessibilityGuide::resetEntry() {
    Permissions::resetAccessibility();
    m_events.resetUsed();
    m_model.setOfferReset(false);
    m_model.setStep(GuideModel::Step::cleared);
}

void AccessibilityGuide::frontAppChanged(const std::optional<RunningApplication>& application) {
    if (!m_armed) {
        return;
    }
    if (application && application->bundleIdentifier == m_settingsAppId) {
        startTracking(application->processIdentifier);
        return;
    }
    if (m_model.step() == GuideModel::Step::ready) {
        disarm();
    } else {
        // Still armed: the card comes back with the settings application.
        m_timer.reset();
        hide();
    }
}

void AccessibilityGuide::startTracking(qint64 pid) {
    m_settingsPid = pid;
    if (m_timer) {
        return;
    }
    m_ticks = 0;
    tick();
    m_timer = m_clock.repeating(tickInterval, this, [this] { tick(); });
}

void AccessibilityGuide::tick() {
    // Trust is asked a few times a second only: a third of a second is soon enough to notice.
    if (m_ticks % trustCheckEvery == 0 && m_model.step() != GuideModel::Step::ready &&
        m_accessibility.isProcessTrusted()) {
        m_model.setStep(GuideModel::Step::ready);
        m_disarmWork = m_clock.singleShot(disarmDelay, this, [this] { disarm(); });
    }
    m_ticks += 1;
    if (const auto frame = settingsFrame()) {
        place(*frame);
        show();
    } else {
        hide();
    }
}

std::optional<QRectF> AccessibilityGuide::settingsFrame() const {
    const auto windows = m_windows.onScreenWindows();
    if (!windows || m_workspace.screenFrames().isEmpty()) {
        return std::nullopt;
    }
    std::optional<QRectF> largest;
    for (const WindowList::Window& window : *windows) {
        if (window.ownerPid != m_settingsPid || window.layer != 0 || !window.frame) {
            continue;
        }
        const double area = window.frame->width() * window.frame->height();
        if (!largest || area > largest->width() * largest->height()) {
            largest = window.frame;
        }
    }
    return largest;
}

QRectF AccessibilityGuide::visibleFrameFor(const QRectF& settings) const {
    const QList<QRectF> screens = m_workspace.screenFrames();
    const QList<QRectF> visible = m_windows.visibleFrames();
    for (qsizetype i = 0; i < screens.size(); ++i) {
        if (screens[i].intersects(settings)) {
            return i < visible.size() ? visible[i] : screens[i];
        }
    }
    return {};
}

void AccessibilityGuide::place(const QRectF& around) {
    const QRectF& s = around;
    double x = s.left() + sidebarWidth + (s.width() - sidebarWidth - cardSize.width()) / 2;
    x = std::min(x, s.right() - cardSize.width() - rightInset);
    // Desktop coordinates grow upward: top() is the low edge.
    double y = s.top() + bottomInset;
    if (const QRectF visible = visibleFrameFor(s); !visible.isNull()) {
        y = std::max(y, visible.top() + screenInset);
    }
    const QRectF card(QPointF(x, y), cardSize);

    const QRectF cardPanel = card.adjusted(-panelMargin, -panelMargin, panelMargin, panelMargin);
    if (m_card.frame() != cardPanel) {
        m_card.setFrame(cardPanel);
    }
    if (m_coach.frame() != s) {
        m_coach.setFrame(s);
    }

    const QRectF tile = m_model.tileFrame();
    CoachRoute route;
    route.x = (card.left() - s.left()) + tile.center().x();
    route.tileTop = (s.bottom() - card.bottom()) + tile.top();
    m_model.setRoute(route);
}

void AccessibilityGuide::show() {
    if (m_model.visible()) {
        return;
    }
    m_hideWork.reset();
    m_panelsUp = true;
    m_events.guideShown();
    m_card.orderFront();
    m_coach.orderFront();
    // The windows must be up before the views start their entrance.
    m_clock.post(this, [this] {
        if (m_timer) {
            m_model.setVisible(true);
        }
    });
}

void AccessibilityGuide::hide() {
    if (!m_panelsUp || m_hideWork) {
        return;
    }
    m_model.setVisible(false);
    // Leaves the views time to fade out.
    m_hideWork = m_clock.singleShot(hideDelay, this, [this] {
        m_card.orderOut();
        m_coach.orderOut();
        m_panelsUp = false;
        m_hideWork.reset();
    });
}

void AccessibilityGuide::visibilityChanged() {
    // Any change of visibility restarts the wait, so only uninterrupted time counts.
    m_resetOffer.reset();
    if (m_model.visible()) {
        m_resetOffer =
            m_clock.singleShot(resetOfferDelay, this, [this] { m_model.setOfferReset(true); });
    }
}
