#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QUrl>
#include <memory>

#include "selection/GuidePanel.h"

class DesktopShell;
class GuideModel;
class QQmlEngine;
class QQuickItem;
class QQuickView;
class QWindow;

// One of the guide's windows: a frameless Qt Quick window that the desktop shell keeps above
// the others on every workspace and that never takes the focus. The card takes clicks; the coaching
// layer lets them through. Frames are in y-up desktop coordinates and flipped here.
class QuickGuidePanel : public QObject, public GuidePanel {
    Q_OBJECT
public:
    enum class Kind { card, coach };

    /// The view runs in the given engine, which must outlive the panel, or in one of its own.
    QuickGuidePanel(Kind kind, DesktopShell& shell, QQmlEngine* engine = nullptr,
                    QObject* parent = nullptr);
    ~QuickGuidePanel() override;

    /// Draws the view (GuideCard or CoachView) from the model. Once only. The window and its
    /// view are made when first ordered front: most sessions never show the guide.
    void bind(GuideModel& model);

    QRectF frame() const override;
    void setFrame(const QRectF& frame) override;
    void orderFront() override;
    void orderOut() override;
    void setIgnoresMouseEvents(bool ignores) override;

    /// True while the window is mapped.
    bool isVisible() const;
    /// The native window, for checks against the display server; none before the first
    /// orderFront().
    QWindow* window() const;
    /// The loaded view's root item; none before the first orderFront().
    QQuickItem* rootItem() const;

    /// What the icon's drag carries: the installed desktop entry of this program, else its
    /// executable, as a file address.
    static QUrl applicationUrl();

signals:
    /// The card's close button was clicked.
    void closeRequested();
    /// The card's "Already on but not working?" link was clicked.
    void resetRequested();

private slots:
    // Cuts the window down to what the view draws where translucency does not blend.
    void updateMask();

private:
    void load();

    Kind m_kind;
    DesktopShell& m_shell;
    QQmlEngine* m_engine;
    QPointer<GuideModel> m_model;
    bool m_ignoresMouse = false;
    std::unique_ptr<QQuickView> m_view;
    QRectF m_frame;
    bool m_compositing = false;
};
