#pragma once

#include <QObject>
#include <QRectF>
#include <QUrl>
#include <memory>

#include "selection/GuidePanel.h"

class GuideModel;
class QQuickItem;
class QQuickView;
class QWindow;

// One of the guide's windows on X11: a frameless Qt Quick window kept above the others on
// every workspace that never takes the focus. The card takes clicks; the coaching layer lets
// them through. Frames are in y-up desktop coordinates and flipped here.
class QuickGuidePanel : public QObject, public GuidePanel {
    Q_OBJECT
public:
    enum class Kind { card, coach };

    explicit QuickGuidePanel(Kind kind, QObject* parent = nullptr);
    ~QuickGuidePanel() override;

    /// Loads the view (GuideCard or CoachView) over the model, which must outlive this window.
    /// Once only.
    void bind(GuideModel& model);

    QRectF frame() const override;
    void setFrame(const QRectF& frame) override;
    void orderFront() override;
    void orderOut() override;
    void setIgnoresMouseEvents(bool ignores) override;

    /// True while the window is mapped.
    bool isVisible() const;
    /// The native window, for checks against the display server.
    QWindow* window() const;
    /// The loaded view's root item; none before bind().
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
    void makeSticky();

    Kind m_kind;
    std::unique_ptr<QQuickView> m_view;
    QRectF m_frame;
    bool m_compositing = false;
    bool m_stuck = false;
};
