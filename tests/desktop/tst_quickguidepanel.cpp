#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include "DesktopApps.h"
#include "platform/x11/X11DesktopShell.h"
#include "selection/GuideModel.h"
#include "window/QuickGuidePanel.h"

namespace {

constexpr int wait = 10000;

QString xprop(quint64 window, const QString& name) {
    const auto out = DesktopApps::run(QStringLiteral("xprop"),
                                      {QStringLiteral("-id"), QString::number(window), name});
    return out ? QString::fromUtf8(*out).trimmed() : QString();
}

bool click(const QPoint& at) {
    return DesktopApps::xdotool(
               {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}) &&
           DesktopApps::xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

}  // namespace

// The guide's two windows over a real editor under a window manager: placed where asked
// (frames flipped from y-up), on every workspace, never taking the focus; the card takes
// clicks unless told to ignore them, the coaching layer never does.
class QuickGuidePanelTest : public QObject {
    Q_OBJECT

    DesktopApps apps;

private slots:
    void panelsShowWhereAskedAndLeaveTheFocusAlone() {
        const auto editor = apps.startMousepad();
        QVERIFY(editor);
        QVERIFY(DesktopApps::focus(editor->window));
        QTRY_COMPARE_WITH_TIMEOUT(DesktopApps::focusedWindow(), editor->window, wait);
        const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();

        GuideModel model;
        CoachRoute route;
        route.x = 200;
        route.tileTop = 300;
        model.setRoute(route);
        model.setVisible(true);
        X11DesktopShell shell;
        QuickGuidePanel card(QuickGuidePanel::Kind::card, shell);
        QuickGuidePanel coach(QuickGuidePanel::Kind::coach, shell);
        card.bind(model);
        coach.bind(model);
        // Nothing is made until the guide first shows.
        QVERIFY(!card.window() && !coach.window());

        // Frames in y-up desktop coordinates land at the flipped place.
        const QRectF cardFrame(100, screenHeight - 120 - 172, 528, 172);
        const QRectF coachFrame(60, screenHeight - 40 - 500, 640, 500);
        card.setFrame(cardFrame);
        coach.setFrame(coachFrame);
        QCOMPARE(card.frame(), cardFrame);
        coach.orderFront();
        card.orderFront();
        QVERIFY(card.rootItem());
        QVERIFY(coach.rootItem());
        const quint64 cardId = card.window()->winId();
        const quint64 coachId = coach.window()->winId();
        for (const quint64 id : {cardId, coachId}) {
            QTRY_COMPARE_WITH_TIMEOUT(DesktopApps::windowInfo(id, QStringLiteral("Map State")),
                                      QStringLiteral("IsViewable"), wait);
        }
        QTRY_COMPARE_WITH_TIMEOUT(
            DesktopApps::windowInfo(cardId, QStringLiteral("Absolute upper-left Y")).toInt(), 120,
            wait);
        QCOMPARE(DesktopApps::windowInfo(cardId, QStringLiteral("Absolute upper-left X")).toInt(),
                 100);
        QCOMPARE(DesktopApps::windowInfo(coachId, QStringLiteral("Absolute upper-left Y")).toInt(),
                 40);
        QCOMPARE(DesktopApps::windowInfo(coachId, QStringLiteral("Width")).toInt(), 640);
        QCOMPARE(DesktopApps::windowInfo(coachId, QStringLiteral("Height")).toInt(), 500);
        QVERIFY(xprop(cardId, QStringLiteral("_NET_WM_DESKTOP"))
                    .endsWith(QStringLiteral("4294967295")));
        QVERIFY(xprop(cardId, QStringLiteral("_NET_WM_STATE"))
                    .contains(QStringLiteral("_NET_WM_STATE_ABOVE")));
        QCOMPARE(DesktopApps::focusedWindow(), editor->window);

        // A click on the card's close button reaches the card, and the editor keeps the focus.
        QSignalSpy closed(&card, &QuickGuidePanel::closeRequested);
        const QPoint closeButton(100 + 36 + 456 - 8 - 11, 120 + 36 + 8 + 11);
        QVERIFY(click(closeButton));
        QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, wait);
        QCOMPARE(DesktopApps::focusedWindow(), editor->window);

        // While a drag runs the card lets clicks through.
        card.setIgnoresMouseEvents(true);
        QVERIFY(DesktopApps::xdotool({QStringLiteral("mousemove"), QString::number(closeButton.x()),
                                      QString::number(closeButton.y())}));
        QTRY_VERIFY_WITH_TIMEOUT(DesktopApps::windowUnderPointer() != QString::number(cardId),
                                 wait);
        card.setIgnoresMouseEvents(false);

        // The coaching layer never takes a click: it lands in the editor, which keeps typing.
        card.orderOut();
        const QPoint overCoach(60 + 400, 40 + 250);
        QVERIFY(click(overCoach));
        QVERIFY(DesktopApps::windowUnderPointer() != QString::number(coachId));
        QVERIFY(DesktopApps::xdotool({QStringLiteral("type"), QStringLiteral("XYZ")}));
        QVERIFY(apps.savedText(*editor).contains(QStringLiteral("XYZ")));
        QCOMPARE(DesktopApps::focusedWindow(), editor->window);
        QVERIFY(!card.isVisible());
        coach.orderOut();
        QTRY_COMPARE_WITH_TIMEOUT(DesktopApps::windowInfo(coachId, QStringLiteral("Map State")),
                                  QStringLiteral("IsUnMapped"), wait);
        // Out of the way of the next test's drop, which must land on no window at all.
        QVERIFY(DesktopApps::xdotool({QStringLiteral("windowunmap"), QStringLiteral("--sync"),
                                      QString::number(editor->window)}));
    }

    // The icon is a real drag source: pressing it and moving away starts a drag, and letting
    // go where nothing takes it ends in the missed step.
    void draggingTheIconWhereNothingTakesItIsAMiss() {
        const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
        GuideModel model;
        model.setVisible(true);
        X11DesktopShell shell;
        QuickGuidePanel card(QuickGuidePanel::Kind::card, shell);
        card.bind(model);
        card.setFrame(QRectF(100, screenHeight - 120 - 172, 528, 172));
        card.orderFront();
        QTRY_COMPARE_WITH_TIMEOUT(
            DesktopApps::windowInfo(card.window()->winId(), QStringLiteral("Map State")),
            QStringLiteral("IsViewable"), wait);
        QTRY_VERIFY_WITH_TIMEOUT(!model.tileFrame().isEmpty(), wait);
        const QPointF centre = model.tileFrame().center();
        const QPoint icon(100 + 36 + int(centre.x()), 120 + 36 + int(centre.y()) - 8);

        QSignalSpy began(&model, &GuideModel::dragBegan);
        QSignalSpy finished(&model, &GuideModel::dragFinished);
        auto xdotool = [](const QStringList& steps) {
            // Not waited for: the drag runs its own loop in this process.
            QVERIFY(QProcess::startDetached(QStringLiteral("xdotool"), steps));
        };
        auto at = [&](int dx, int dy) {
            return QStringList{QStringLiteral("mousemove"), QString::number(icon.x() + dx),
                               QString::number(icon.y() + dy)};
        };
        // Once the drag runs, carry the icon far from any window and let go.
        connect(&model, &GuideModel::dragBegan, this, [&] {
            xdotool(at(200, 300) + at(220, 320) + QStringList{QStringLiteral("mouseup"), "1"});
        });
        xdotool(at(0, 0) + QStringList{QStringLiteral("mousedown"), "1"} + at(6, 6) + at(20, 20));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, wait);
        QCOMPARE(began.size(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QCOMPARE(model.step(), GuideModel::Step::missed);
        QVERIFY(!model.isDragging());
    }
};

QTEST_MAIN(QuickGuidePanelTest)
#include "tst_quickguidepanel.moc"
