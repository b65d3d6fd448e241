#pragma once

#include <QObject>
#include <QRectF>
#include <memory>
#include <optional>

#include "GuideModel.h"
#include "platform/RunningApplication.h"

class Accessibility;
class AppEvents;
class Clock;
class GuidePanel;
class Timer;
class WindowList;
class Workspace;

// Helps the user grant accessibility access: while the desktop's settings application is in
// front, a card with the program's icon sits at the bottom of its window, to be dragged into
// the list of applications, and a coaching layer over the window shows the way. It notices
// the grant by itself, says so and closes. Main thread only.
class AccessibilityGuide : public QObject {
    Q_OBJECT
public:
    /// Follows application switches on the workspace from now on; settingsAppId names the
    /// desktop's settings application.
    AccessibilityGuide(Clock& clock, Workspace& workspace, Accessibility& accessibility,
                       const WindowList& windows, AppEvents& events, GuidePanel& card,
                       GuidePanel& coach,
                       QString settingsAppId = QStringLiteral("org.gnome.Settings"),
                       QObject* parent = nullptr);
    ~AccessibilityGuide() override;

    /// Starts guiding unless access is already granted; shows the card once the settings
    /// application is in front.
    void arm();
    /// Stops guiding and hides the card (its close button).
    Q_INVOKABLE void disarm();
    /// Removes the program's stale entry from the access list so it can be added again (the
    /// "Already on but not working?" link).
    Q_INVOKABLE void resetEntry();

    /// What the views show.
    GuideModel& model() { return m_model; }
    /// True while the guide reacts to application switches.
    bool isArmed() const { return m_armed; }
    /// True while the settings application is being followed.
    bool isTracking() const { return m_timer != nullptr; }

    static constexpr double tickInterval = 1.0 / 30;
    static constexpr int trustCheckEvery = 10;
    static constexpr double disarmDelay = 2;
    static constexpr double hideDelay = 0.18;
    static constexpr double resetOfferDelay = 20;
    static constexpr QSizeF cardSize{456, 100};

private:
    void frontAppChanged(const std::optional<RunningApplication>& application);
    void startTracking(qint64 pid);
    void tick();
    void show();
    void hide();
    std::optional<QRectF> settingsFrame() const;
    void place(const QRectF& around);
    QRectF visibleFrameFor(const QRectF& settings) const;
    void visibilityChanged();

    Clock& m_clock;
    Workspace& m_workspace;
    Accessibility& m_accessibility;
    const WindowList& m_windows;
    AppEvents& m_events;
    GuidePanel& m_card;
    GuidePanel& m_coach;
    QString m_settingsAppId;

    GuideModel m_model;
    bool m_armed = false;
    std::optional<qint64> m_settingsPid;
    std::unique_ptr<Timer> m_timer;
    int m_ticks = 0;
    bool m_panelsUp = false;
    std::unique_ptr<Timer> m_hideWork;
    std::unique_ptr<Timer> m_disarmWork;
    std::unique_ptr<Timer> m_resetOffer;
};
