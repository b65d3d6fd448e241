#pragma once

#include <QImage>
#include <QObject>
#include <QVariantMap>
#include <memory>

class DesktopShell;
class QQmlEngine;
class QQuickItem;
class QQuickRenderControl;
class QQuickWindow;
class QUrl;

// A Qt Quick view that Qt never shows: its scene is rendered off screen by the software scene
// graph into a picture that the desktop shell puts on screen. It renders only when the scene
// changed and the shell can take a picture, so nothing runs while nothing moves, and an
// animation runs at the pace the compositor draws.
class QuickOffscreenView : public QObject {
    Q_OBJECT
public:
    /// The view runs in the engine, which must outlive it.
    QuickOffscreenView(DesktopShell& shell, QQmlEngine& engine, QObject* parent = nullptr);
    ~QuickOffscreenView() override;

    /// The window the scene lives in, for the shell's calls.
    QQuickWindow& window() const { return *m_window; }
    /// Loads the view's root item with its initial properties, sized to the window. Once only.
    void load(const QUrl& url, const QVariantMap& properties);
    QQuickItem* rootObject() const { return m_root.get(); }

private:
    void schedule();
    void render();

    DesktopShell& m_shell;
    QQmlEngine& m_engine;
    std::unique_ptr<QQuickRenderControl> m_control;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_root;
    QImage m_image;
    bool m_dirty = true;
    bool m_wanted = true;
    bool m_scheduled = false;
};
