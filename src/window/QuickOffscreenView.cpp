/*
 * Renders a Qt Quick scene off screen with QQuickRenderControl into a QImage and hands each
 * picture to the desktop shell. Three flags drive it: m_dirty when the scene or its scale changed,
 * m_wanted when the shell asked for a frame of this window, and m_scheduled while a render is
 * queued. Every signal leads into schedule(), which queues one render() only when a picture is
 * both dirty and wanted. render() clears both flags, so the next picture waits for the shell's
 * next frameWanted. load() gives the window its root item.
 */
#include "QuickOffscreenView.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickRenderControl>
#include <QQuickRenderTarget>
#include <QQuickWindow>

#include "platform/DesktopShell.h"
#include "platform/Log.h"

QuickOffscreenView::QuickOffscreenView(DesktopShell& shell, QQmlEngine& engine, QObject* parent)
    : QObject(parent),
      m_shell(shell),
      m_engine(engine),
      m_control(std::make_unique<QQuickRenderControl>()),
      m_window(std::make_unique<QQuickWindow>(m_control.get())) {
    // The software scene graph needs no initialize(): that would look for a GPU.
    connect(m_control.get(), &QQuickRenderControl::sceneChanged, this, [this] {
        m_dirty = true;
        schedule();
    });
    connect(m_control.get(), &QQuickRenderControl::renderRequested, this, [this] {
        m_dirty = true;
        schedule();
    });
    // Requests for other windows are ignored. Moving from a 1x output to a 2x one gives frameScale
    // 2 against an image ratio of 1, so the scene is marked dirty and drawn again at 2x.
    connect(&shell, &DesktopShell::frameWanted, this, [this](QWindow* window) {
        if (window == m_window.get()) {
            m_wanted = true;
            // On an output of another scale the same scene is drawn again, sharp there.
            if (m_shell.frameScale(*m_window) != m_image.devicePixelRatio()) {
                m_dirty = true;
            }
            schedule();
        }
    });
    // Nothing else resizes the root item here, so it follows the window by hand; before load()
    // m_root is null and this does nothing.
    const auto fit = [this] {
        if (m_root) {
            m_root->setSize(m_window->size());
        }
    };
    connect(m_window.get(), &QWindow::widthChanged, this, fit);
    connect(m_window.get(), &QWindow::heightChanged, this, fit);
}

QuickOffscreenView::~QuickOffscreenView() {
    // The scene goes before its window, and the window before what renders it.
    m_root.reset();
    m_window.reset();
}

void QuickOffscreenView::load(const QUrl& url, const QVariantMap& properties) {
    QQmlComponent component(&m_engine, url);
    // The created item is owned by m_root. If creation fails or the root is not a QQuickItem,
    // m_root stays null, a warning is logged and the view draws nothing.
    m_root.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(properties)));
    if (!m_root) {
        qCWarning(logGeneral).noquote()
            << "cannot load" << url.toString() << component.errorString();
        return;
    }
    m_root->setParentItem(m_window->contentItem());
    m_root->setSize(m_window->size());
    m_dirty = true;
    schedule();
}

void QuickOffscreenView::schedule() {
    // A render is queued only when none is pending and a picture is both dirty and wanted; a
    // change with no frame wanted waits until frameWanted arrives.
    if (m_scheduled || !m_dirty || !m_wanted) {
        return;
    }
    // Every change of one pass of the event loop goes into one picture.
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &QuickOffscreenView::render, Qt::QueuedConnection);
}

void QuickOffscreenView::render() {
    m_scheduled = false;
    // The window may have become empty between queueing and running; the flags then stay set for a
    // later frame.
    if (!m_dirty || !m_wanted || m_window->size().isEmpty()) {
        return;
    }
    const qreal scale = m_shell.frameScale(*m_window);
    // A 420×96 window at scale 1.5 gives a 630×144 picture.
    const QSize pixels = m_window->size() * scale;
    // The image and render target are remade only when the pixel size or the scale changed;
    // otherwise each frame draws over the same image.
    if (m_image.size() != pixels || m_image.devicePixelRatio() != scale) {
        m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_image.setDevicePixelRatio(scale);
        m_image.fill(Qt::transparent);
        QQuickRenderTarget target = QQuickRenderTarget::fromPaintDevice(&m_image);
        target.setDevicePixelRatio(scale);
        m_window->setRenderTarget(target);
    }
    // The steps run in the order QQuickRenderControl requires: polish, begin, sync, render, end.
    m_control->polishItems();
    m_control->beginFrame();
    m_control->sync();
    m_control->render();
    m_control->endFrame();
    // Both flags clear before the picture is handed over, so changes made during present()
    // schedule a fresh frame.
    m_dirty = false;
    m_wanted = false;
    m_shell.present(*m_window, m_image);
}
