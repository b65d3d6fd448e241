#include "QuickOverlayWindow.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickView>
#include <QRegion>
#include <QScreen>

#include "QmlTypes.h"
#include "platform/DesktopShell.h"
#include "selection/OverlayModel.h"

namespace {

// Desktop frames grow upward from the bottom of the primary screen; Qt's grow downward.
double flipY(double y) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QRect reference = primary ? primary->geometry() : QRect();
    return reference.y() + reference.height() - y;
}

}  // namespace

QuickOverlayWindow::QuickOverlayWindow(DesktopShell& shell, QQmlEngine* engine, QObject* parent)
    : QObject(parent), m_shell(shell) {
    // A small pill needs no GPU: the software renderer starts faster and keeps alpha.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    m_view = makeQuickView(engine);
    m_shell.prepareFloating(*m_view, DesktopShell::FloatingRole::pill);
    QSurfaceFormat format = m_view->format();
    format.setAlphaBufferSize(8);
    m_view->setFormat(format);
    m_view->setColor(Qt::transparent);
    m_view->setTitle(QStringLiteral("Voxlin pill"));  // what window lists and tests find
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->resize(420, 96);
}

void QuickOverlayWindow::bind(OverlayModel& model) {
    m_view->setInitialProperties({{QStringLiteral("overlay"), QVariant::fromValue(&model)}});
    m_view->setSource(viewUrl(QStringLiteral("pill/OverlayView.qml")));
    // Without a compositor translucent pixels come out black, so a shape cuts the window
    // down to the capsule.
    QQuickItem* root = m_view->rootObject();
    if (root && !m_shell.blendsTranslucency()) {
        QQmlProperty(root, QStringLiteral("capsuleRect"))
            .connectNotifySignal(this, SLOT(updateMask()));
        updateMask();
    }
}

QuickOverlayWindow::~QuickOverlayWindow() = default;

QRectF QuickOverlayWindow::frame() const {
    return m_frame;
}

void QuickOverlayWindow::setFrame(const QRectF& frame) {
    m_frame = frame;
    const QRect geometry =
        QRectF(frame.x(), flipY(frame.y() + frame.height()), frame.width(), frame.height())
            .toRect();
    m_shell.place(*m_view, geometry);
}

void QuickOverlayWindow::show() {
    m_shell.show(*m_view);
}

void QuickOverlayWindow::orderOut() {
    m_shell.hide(*m_view);
}

bool QuickOverlayWindow::isVisible() const {
    return m_view->isVisible();
}

QWindow* QuickOverlayWindow::window() const {
    return m_view.get();
}

void QuickOverlayWindow::updateMask() {
    QQuickItem* root = m_view->rootObject();
    if (!root) {
        return;
    }
    const QRectF capsule = root->property("capsuleRect").toRectF();
    if (capsule.isEmpty()) {
        return;
    }
    QPainterPath path;
    const double radius = capsule.height() / 2;
    path.addRoundedRect(capsule, radius, radius);
    m_view->setMask(QRegion(path.toFillPolygon().toPolygon()));
}
