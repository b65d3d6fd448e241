#pragma once

#include <QObject>
#include <QRect>

class QImage;
class QWindow;

// The desktop's side of our floating windows (the pill, the guide's card and its coaching
// layer) and of the tray item. Qt draws the windows; keeping them above the others, on every
// workspace, out of the task bar, never focused, and letting clicks through is the desktop's
// business: X11 does it with hints and properties, a Wayland compositor with a layer shell.
// Where Qt cannot make such a window (Wayland), the shell draws it from pictures of the window
// rendered off screen: see drawsFrames.
class DesktopShell : public QObject {
    Q_OBJECT
public:
    enum class FloatingRole {
        pill,   // at the caret; never takes clicks
        card,   // the guide's card; takes clicks
        coach,  // the guide's layer over another window; clicks go through
    };

    using QObject::QObject;

    /// Makes a new window a floating one of the role, before it is first shown.
    virtual void prepareFloating(QWindow& window, FloatingRole role) = 0;
    /// Whether clicks on the window go to what lies beneath it.
    virtual void setClickThrough(QWindow& window, bool through) = 0;
    /// Places the window, in y-down desktop pixels.
    virtual void place(QWindow& window, const QRect& geometry) = 0;
    /// Shows the window above the others, or hides it.
    virtual void show(QWindow& window) = 0;
    virtual void hide(QWindow& window) = 0;
    /// True when translucent pixels blend with what lies beneath; otherwise the window must
    /// be cut to what it draws.
    virtual bool blendsTranslucency() const = 0;
    /// While on, trayHostMayHaveAppeared reports new tray hosts.
    virtual void watchTrayHosts(bool on) = 0;
    /// True when Qt never shows the role's windows here: they are rendered off screen and the
    /// shell shows the pictures that present hands it, at the places and times the calls
    /// above give.
    virtual bool drawsFrames(FloatingRole role) const {
        Q_UNUSED(role);
        return false;
    }
    /// Device pixels per logical pixel that the window's pictures are drawn at, for a shell
    /// that draws frames: the scale of the screen it shows on. A change is followed by
    /// frameWanted.
    virtual qreal frameScale(QWindow& window) const {
        Q_UNUSED(window);
        return 1;
    }
    /// The window's picture as it is now, for a shell that draws frames; it covers the
    /// window's size at frameScale.
    virtual void present(QWindow& window, const QImage& frame) {
        Q_UNUSED(window);
        Q_UNUSED(frame);
    }

signals:
    /// The shell can take the window's next picture: the last one reached the screen.
    void frameWanted(QWindow* window);
    /// A tray host may have started: panels often start after the session's applications.
    void trayHostMayHaveAppeared();
};
