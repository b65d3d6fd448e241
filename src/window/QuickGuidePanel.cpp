/*
 * Hosts one guide view, either the card or the coach layer, in a floating, transparent QQuickView
 * that DesktopShell prepares, places, shows and hides. The view is made by load() on the first
 * orderFront, once a GuideModel is bound. A frame or click-through set before then is stored and
 * applied when the view is made. Frames arrive with y growing upward and are flipped by toQt.
 * After loading, the window's shape follows the QML root's cardRect or maskRects through
 * updateMask, in a mode chosen by whether translucency blends.
 */
#include "QuickGuidePanel.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainterPath>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickView>
#include <QRegion>
#include <QScreen>
#include <QStandardPaths>

#include "QmlTypes.h"
#include "platform/DesktopShell.h"
#include "selection/GuideModel.h"

namespace {

// Desktop frames grow upward from the bottom of the primary screen; Qt's grow downward.
QRect toQt(const QRectF& frame) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QRect reference = primary ? primary->geometry() : QRect();
    // For example, with the primary screen at y 0 and 1080 high, a frame at y 100 that is 200 high
    // gets the top 1080 − 300 = 780. With no primary screen the top becomes −(y + height).
    const double top = reference.y() + reference.height() - (frame.y() + frame.height());
    return QRectF(frame.x(), top, frame.width(), frame.height()).toRect();
}

// Room around the card that its shadow draws into.
constexpr double shadowReach = 21;

}  // namespace

QuickGuidePanel::QuickGuidePanel(Kind kind, DesktopShell& shell, QQmlEngine* engine,
                                 QObject* parent)
    : QObject(parent),
      m_kind(kind),
      m_shell(shell),
      m_engine(engine),
      m_ignoresMouse(kind == Kind::coach) {}

QuickGuidePanel::~QuickGuidePanel() = default;

void QuickGuidePanel::bind(GuideModel& model) {
    m_model = &model;
    // The view goes with the model, rather than drawing from a model that is gone.
    connect(&model, &QObject::destroyed, this, [this] {
        m_model = nullptr;
        if (m_view) {
            // Clearing the source tears down the QML that bound to the model.
            m_view->setSource(QUrl());
        }
    });
}

void QuickGuidePanel::load() {
    // The view is made once per panel. Without a bound model there is nothing to show, so
    // orderFront shows nothing.
    if (m_view || !m_model) {
        return;
    }
    // Like the pill: no GPU needed, and Qt warns when asked again once a scene exists.
    if (QQuickWindow::sceneGraphBackend() != QStringLiteral("software")) {
        // The graphics API is set for the whole process, so every window made afterwards uses it,
        // not only this one.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    m_view = makeQuickView(m_engine);
    m_shell.prepareFloating(*m_view, m_kind == Kind::card ? DesktopShell::FloatingRole::card
                                                          : DesktopShell::FloatingRole::coach);
    m_shell.setClickThrough(*m_view, m_ignoresMouse);
    QSurfaceFormat format = m_view->format();
    // An 8-bit alpha channel and a transparent clear colour let everything outside the drawn
    // content show through.
    format.setAlphaBufferSize(8);
    m_view->setFormat(format);
    m_view->setColor(Qt::transparent);
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    // Read once at load, so a compositor that starts or stops later does not change the masking
    // mode.
    m_compositing = m_shell.blendsTranslucency();
    if (!m_frame.isNull()) {
        m_shell.place(*m_view, toQt(m_frame));
    }

    QVariantMap properties{{QStringLiteral("guide"), QVariant::fromValue(m_model.data())}};
    if (m_kind == Kind::card) {
        // Only the card is handed the application URL, as dragUrl.
        properties.insert(QStringLiteral("dragUrl"), applicationUrl());
    }
    m_view->setInitialProperties(properties);
    m_view->setSource(viewUrl(m_kind == Kind::card ? QStringLiteral("guide/GuideCard.qml")
                                                   : QStringLiteral("guide/CoachView.qml")));
    QQuickItem* root = m_view->rootObject();
    if (!root) {
        // A view whose QML failed to load has no root, so nothing is connected and no mask is set.
        return;
    }
    if (m_kind == Kind::card) {
        // The connections go by signal name because these signals are declared in QML and do not
        // exist in C++ at compile time.
        connect(root, SIGNAL(close()), this, SIGNAL(closeRequested()));
        connect(root, SIGNAL(reset()), this, SIGNAL(resetRequested()));
        QQmlProperty(root, QStringLiteral("cardRect"))
            .connectNotifySignal(this, SLOT(updateMask()));
    } else if (!m_compositing) {
        QQmlProperty(root, QStringLiteral("maskRects"))
            .connectNotifySignal(this, SLOT(updateMask()));
    }
    updateMask();
}

QRectF QuickGuidePanel::frame() const {
    return m_frame;
}

void QuickGuidePanel::setFrame(const QRectF& frame) {
    m_frame = frame;
    if (m_view) {
        m_shell.place(*m_view, toQt(frame));
    }
}

void QuickGuidePanel::orderFront() {
    load();
    // No view exists when no model has been bound, and then nothing is shown.
    if (!m_view) {
        return;
    }
    m_shell.show(*m_view);
}

void QuickGuidePanel::orderOut() {
    if (m_view) {
        m_shell.hide(*m_view);
    }
}

void QuickGuidePanel::setIgnoresMouseEvents(bool ignores) {
    m_ignoresMouse = ignores;
    if (m_view) {
        m_shell.setClickThrough(*m_view, ignores);
    }
}

bool QuickGuidePanel::isVisible() const {
    return m_view && m_view->isVisible();
}

QWindow* QuickGuidePanel::window() const {
    return m_view.get();
}

QQuickItem* QuickGuidePanel::rootItem() const {
    return m_view ? m_view->rootObject() : nullptr;
}

QUrl QuickGuidePanel::applicationUrl() {
    const QString id = QGuiApplication::desktopFileName();
    if (!id.isEmpty()) {
        // The installed desktop entry named by the desktop file name is preferred; otherwise the
        // path of the running executable is used.
        const QString entry = QStandardPaths::locate(QStandardPaths::ApplicationsLocation,
                                                     id + QStringLiteral(".desktop"));
        if (!entry.isEmpty()) {
            return QUrl::fromLocalFile(QFileInfo(entry).absoluteFilePath());
        }
    }
    return QUrl::fromLocalFile(QCoreApplication::applicationFilePath());
}

void QuickGuidePanel::updateMask() {
    // This is reached only after load has made m_view, so m_view is not null here.
    QQuickItem* root = m_view->rootObject();
    if (!root) {
        return;
    }
    if (m_kind == Kind::card) {
        const QRectF card = root->property("cardRect").toRectF();
        // An empty cardRect leaves the previous mask in place.
        if (card.isEmpty()) {
            return;
        }
        // Clicks beside the card reach the window under it; without a compositor the
        // transparent margin would also show black.
        if (m_compositing) {
            // The mask is the card grown by the shadow margin. For example, a card at (30,30) of
            // 300 by 200 gives (9,9) of 342 by 242.
            m_view->setMask(
                QRegion(card.adjusted(-shadowReach, -shadowReach, shadowReach, shadowReach)
                            .toAlignedRect()));
        } else {
            QPainterPath path;
            // The mask is the card's outline with a 14-pixel corner radius, which cuts away the
            // corners and the shadow.
            path.addRoundedRect(card, 14, 14);
            m_view->setMask(QRegion(path.toFillPolygon().toPolygon()));
        }
        return;
    }
    if (m_compositing) {
        return;
    }
    // The layer covers the settings window; only its dots, arrow and ghost may show.
    QRegion region;
    const QVariantList rects = root->property("maskRects").toList();
    for (const QVariant& rect : rects) {
        // toAlignedRect rounds outward, so (1.5,1.5) of 2 by 2 becomes (1,1) of 3 by 3.
        region += rect.toRectF().toAlignedRect();
    }
    // An empty region would lift the shape altogether; one outside the window hides it all.
    m_view->setMask(region.isEmpty() ? QRegion(-2, -2, 1, 1) : region);
}
