#pragma once

#include <QObject>
#include <QRectF>
#include <QStringList>

#include "CoachRoute.h"

// What the guide's card and coaching layer show; the views redraw from it and report the
// drag of the icon to it. Main thread only.
class GuideModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(Step step READ step WRITE setStep NOTIFY stepChanged)
    Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY visibleChanged)
    Q_PROPERTY(bool isDragging READ isDragging WRITE setDragging NOTIFY isDraggingChanged)
    Q_PROPERTY(bool isHovering READ isHovering WRITE setHovering NOTIFY isHoveringChanged)
    Q_PROPERTY(bool offerReset READ offerReset WRITE setOfferReset NOTIFY offerResetChanged)
    Q_PROPERTY(QRectF tileFrame READ tileFrame WRITE setTileFrame NOTIFY tileFrameChanged)
    Q_PROPERTY(CoachRoute route READ route NOTIFY routeChanged)
    Q_PROPERTY(bool showsPath READ showsPath NOTIFY showsPathChanged)
    Q_PROPERTY(bool coaching READ coaching NOTIFY coachingChanged)
    Q_PROPERTY(QString title READ title NOTIFY stepChanged)
    Q_PROPERTY(QStringList lines READ lines NOTIFY stepChanged)
    Q_PROPERTY(QString link READ link NOTIFY linkChanged)
    Q_PROPERTY(bool showsTile READ showsTile NOTIFY stepChanged)
public:
    enum class Step { drag, missed, confirm, cleared, ready };
    Q_ENUM(Step)

    using QObject::QObject;

    /// The step of the set-up; starts at drag.
    Step step() const { return m_step; }
    /// Moves to a step; the "Didn't work?" link sets drag.
    void setStep(Step step);
    /// True while the card and coach are in their shown state; drives their animation.
    bool visible() const { return m_visible; }
    void setVisible(bool visible);
    /// True while the icon is being dragged.
    bool isDragging() const { return m_isDragging; }
    void setDragging(bool dragging);
    /// True while the pointer is over the icon.
    bool isHovering() const { return m_isHovering; }
    void setHovering(bool hovering);
    /// True when the "Already on but not working?" link is offered.
    bool offerReset() const { return m_offerReset; }
    void setOfferReset(bool offerReset);
    /// The icon tile's frame in the card's own space (origin top-left, y downward).
    QRectF tileFrame() const { return m_tileFrame; }
    void setTileFrame(const QRectF& frame);
    /// Where the coaching layer draws its path and ghost.
    CoachRoute route() const { return m_route; }
    void setRoute(const CoachRoute& route);

    /// True when the path to the list is drawn: visible in drag, missed or cleared.
    bool showsPath() const;
    /// True when the path is drawn and the user is not already at the icon.
    bool coaching() const;

    /// The card's title for the current step.
    QString title() const;
    /// The lines under the title, in order.
    QStringList lines() const;
    /// The one link under the lines; empty when none.
    QString link() const;
    /// True in the steps that show the icon tile.
    bool showsTile() const;

    /// A drag of the icon began.
    Q_INVOKABLE void dragStarted();
    /// The drag ended, dropped on a target that took it or not.
    Q_INVOKABLE void dragEnded(bool accepted);

signals:
    void stepChanged();
    void visibleChanged();
    void isDraggingChanged();
    void isHoveringChanged();
    void offerResetChanged();
    void tileFrameChanged();
    void routeChanged();
    void showsPathChanged();
    void coachingChanged();
    void linkChanged();
    /// Emitted once the model has taken a drag's start.
    void dragBegan();
    /// Emitted once the model has taken a drag's end.
    void dragFinished(bool accepted);

private:
    // Runs a change and announces the derived values that it changed.
    template <typename Change>
    void updating(Change change);

    Step m_step = Step::drag;
    bool m_visible = false;
    bool m_isDragging = false;
    bool m_isHovering = false;
    bool m_offerReset = false;
    QRectF m_tileFrame;
    CoachRoute m_route;
};
