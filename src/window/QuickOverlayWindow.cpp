/*
 * Puts the pill window on screen through the desktop shell in one of two ways, chosen at
 * construction. Where the shell draws frames for the pill role, a QuickOffscreenView renders it
 * and the shell shows its pictures; otherwise a QQuickView is shown directly. quickWindow() and
 * rootObject() return whichever window and root exist, so the rest of the class works on either.
 * Frames arrive in y-up desktop coordinates and are flipped to Qt's y-down before the shell places
 * the window. bind() loads the view; where translucency does not blend, it also keeps the window
 * masked to the capsule.
 */
#include "QuickOverlayWindow.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickView>
#include <QRegion>
#include <QScreen>

#include "QmlTypes.h"
#include "QuickOffscreenView.h"
#include "platform/DesktopShell.h"
#include "selection/OverlayModel.h"

namespace {

// Desktop frames grow upward from the bottom of the primary screen; Qt's grow downward.
double flipY(double y) {
    // With no primary screen the reference is an empty rectangle, so the result is simply -y.
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QRect reference = primary ? primary->geometry() : QRect();
    // On a primary screen at y 0 and 1080 high, y 100 becomes 980.
    return reference.y() + reference.height() - y;
}

}  // namespace

QuickOverlayWindow::QuickOverlayWindow(DesktopShell& shell, QQmlEngine* engine, QObject* parent)
    : QObject(parent), m_shell(shell) {
    // A small pill needs no GPU: the software renderer starts faster and keeps alpha.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    if (m_shell.drawsFrames(DesktopShell::FloatingRole::pill)) {
        registerQmlTypes();
        // With no engine given, one is made and held in m_ownEngine so it lives as long as this
        // window.
        if (!engine) {
            m_ownEngine = std::make_unique<QQmlEngine>();
            engine = m_ownEngine.get();
        }
        m_offscreen = std::make_unique<QuickOffscreenView>(m_shell, *engine);
    } else {
        m_view = makeQuickView(engine);
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    }
    QQuickWindow& window = quickWindow();
    // The shell prepares the window before its format and colour are set, on either path.
    m_shell.prepareFloating(window, DesktopShell::FloatingRole::pill);
    QSurfaceFormat format = window.format();
    format.setAlphaBufferSize(8);
    window.setFormat(format);
    window.setColor(Qt::transparent);
    window.setTitle(QStringLiteral("Voxlin pill"));  // what window lists and tests find
    // A starting size only; setFrame() later replaces it.
    window.resize(420, 96);
}

void QuickOverlayWindow::bind(OverlayModel& model) {
    const QVariantMap properties{{QStringLiteral("overlay"), QVariant::fromValue(&model)}};
    const QUrl url = viewUrl(QStringLiteral("pill/OverlayView.qml"));
    if (m_offscreen) {
        m_offscreen->load(url, properties);
    } else {
        m_view->setInitialProperties(properties);
        m_view->setSource(url);
    }
    // Without a compositor translucent pixels come out black, so a shape cuts the window
    // down to the capsule.
    QQuickItem* root = rootObject();
    // The mask is set up only when a root loaded and the shell does not blend translucency.
    if (root && !m_shell.blendsTranslucency()) {
        // The string-based connection reruns updateMask() on every change of the view's
        // capsuleRect property.
        QQmlProperty(root, QStringLiteral("capsuleRect"))
            .connectNotifySignal(this, SLOT(updateMask()));
        updateMask();
    }
}

QuickOverlayWindow::~QuickOverlayWindow() {
    // The view goes before the engine it runs in.
    m_offscreen.reset();
}

QRectF QuickOverlayWindow::frame() const {
    return m_frame;
}

void QuickOverlayWindow::setFrame(const QRectF& frame) {
    m_frame = frame;
    // A frame (100, 50, 420, 96) on a 1080-high screen has its top edge at y-up 146, which flips
    // to 934, giving geometry (100, 934, 420, 96).
    const QRect geometry =
        QRectF(frame.x(), flipY(frame.y() + frame.height()), frame.width(), frame.height())
            .toRect();
    m_shell.place(quickWindow(), geometry);
}

void QuickOverlayWindow::show() {
    // m_shown records the request, not what the display server reports.
    m_shown = true;
    m_shell.show(quickWindow());
}

void QuickOverlayWindow::orderOut() {
    m_shown = false;
    m_shell.hide(quickWindow());
}

bool QuickOverlayWindow::isVisible() const {
    return m_shown;
}

QWindow* QuickOverlayWindow::window() const {
    return &quickWindow();
}

QQuickWindow& QuickOverlayWindow::quickWindow() const {
    // After construction exactly one of m_offscreen and m_view is set.
    return m_offscreen ? m_offscreen->window() : *m_view;
}

QQuickItem* QuickOverlayWindow::rootObject() const {
    return m_offscreen ? m_offscreen->rootObject() : m_view->rootObject();
}

void QuickOverlayWindow::updateMask() {
    QQuickItem* root = rootObject();
    if (!root) {
        return;
    }
    const QRectF capsule = root->property("capsuleRect").toRectF();
    // An empty capsule leaves any earlier mask as it was.
    if (capsule.isEmpty()) {
        return;
    }
    QPainterPath path;
    // A radius of half the height gives fully round ends.
    const double radius = capsule.height() / 2;
    path.addRoundedRect(capsule, radius, radius);
    // The rounded path becomes an integer polygon, so the mask edge is a polygon close to the
    // curve.
    quickWindow().setMask(QRegion(path.toFillPolygon().toPolygon()));
}
