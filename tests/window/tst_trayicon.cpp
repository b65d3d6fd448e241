/*
 * Checks that TrayIcon, built over a StatusMenuModel and a QtDesktopShell, mirrors the model in a
 * QMenu and its tray icon. The Fixture adds items only after the TrayIcon exists, so every test
 * exercises updates made after construction. rows() flattens the menu into strings so that order,
 * titles, shortcuts and states are compared in one go. Other tests check that triggering an action
 * reports the item's identifier, that opening the menu notifies the model, and that symbol and
 * tint changes redraw the icon on a queued call. The last test checks waiting when no tray host
 * exists.
 */
#include <QAction>
#include <QSignalSpy>
#include <QTest>

#include <functional>

#include "platform/linux/QtDesktopShell.h"
#include "window/TrayIcon.h"
#include "window/models/StatusMenuModel.h"

namespace {

/// One row per action: "title [shortcut]", "-" for a separator, then "(hidden)" when not shown
/// or "(off)" when disabled, and "(checked)" when marked.
QStringList rows(QMenu& menu) {
    // Alpha, for example, becomes "Alpha [Ctrl+Q]", and a disabled Beta becomes "Beta (off)".
    QStringList result;
    for (const QAction* action : menu.actions()) {
        QString row = action->isSeparator() ? QStringLiteral("-") : action->text();
        if (!action->shortcut().isEmpty()) {
            row += QStringLiteral(" [%1]").arg(action->shortcut().toString());
        }
        // Qt reports a hidden action as disabled too, so "(off)" is only read from shown ones.
        if (!action->isVisible()) {
            row += QStringLiteral(" (hidden)");
        } else if (!action->isEnabled()) {
            row += QStringLiteral(" (off)");
        }
        if (action->isChecked()) {
            row += QStringLiteral(" (checked)");
        }
        result << row;
    }
    return result;
}

// Rendering to a 32x32 image lets two icons be compared by pixels, not only by cache key.
QImage imageOf(const QIcon& icon) {
    return icon.pixmap(32, 32).toImage();
}

// The model is filled after the view exists, as the controller does at launch.
struct Fixture {
    // Members initialize in declaration order, so the tray is bound to the model and shell before
    // alpha and beta are added.
    StatusMenuModel model;
    QtDesktopShell shell;
    TrayIcon tray{model, shell};
    MenuItemModel* alpha = model.menu()->add(QStringLiteral("alpha"), QStringLiteral("Alpha"),
                                             QStringLiteral("Ctrl+Q"));
    // The lambda runs at once, placing a separator between the two items. The actions are then
    // alpha at 0, the separator at 1 and beta at 2.
    MenuItemModel* beta = [this] {
        model.menu()->addSeparator();
        return model.menu()->add(QStringLiteral("beta"), QStringLiteral("Beta"));
    }();

    QAction* action(int index) { return tray.menu()->actions().at(index); }
};

}  // namespace

using Change = std::function<void(MenuItemModel&)>;
// Declaring the metatype lets a std::function be stored in a test data column.
Q_DECLARE_METATYPE(Change)

class TrayIconTest : public QObject {
    Q_OBJECT
private slots:
    void theMenuFollowsTheModelInOrder() {
        Fixture f;
        QCOMPARE(rows(*f.tray.menu()), QStringList({QStringLiteral("Alpha [Ctrl+Q]"),
                                                    QStringLiteral("-"), QStringLiteral("Beta")}));
    }

    // Each change is applied to beta, and the expected text is that of row 2.
    void anItemChangeUpdatesItsAction_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("row");
        QTest::newRow("title") << Change([](MenuItemModel& i) { i.setTitle("Omega"); }) << "Omega";
        QTest::newRow("disabled") << Change([](MenuItemModel& i) { i.setEnabled(false); })
                                  << "Beta (off)";
        QTest::newRow("hidden") << Change([](MenuItemModel& i) { i.setVisible(false); })
                                << "Beta (hidden)";
        QTest::newRow("checked") << Change([](MenuItemModel& i) { i.setChecked(true); })
                                 << "Beta (checked)";
        // Checking and then unchecking must leave no "(checked)" mark.
        QTest::newRow("unchecked again") << Change([](MenuItemModel& i) {
            i.setChecked(true);
            i.setChecked(false);
        }) << "Beta";
    }

    void anItemChangeUpdatesItsAction() {
        QFETCH(Change, change);
        QFETCH(QString, row);
        Fixture f;
        change(*f.beta);
        QCOMPARE(rows(*f.tray.menu()).at(2), row);
        // The action is checkable only while the item is checked.
        QCOMPARE(f.action(2)->isCheckable(), f.beta->isChecked());
    }

    void choosingAnActionTriggersItsItem() {
        Fixture f;
        QSignalSpy chosen(f.model.menu(), &MenuModel::triggered);
        // The triggered signal carries the item's identifier as its first argument, here "beta".
        f.action(2)->trigger();
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("beta"));
    }

    void choosingACheckedActionKeepsTheModelsState() {
        Fixture f;
        f.beta->setChecked(true);
        // Triggering a checkable action would normally toggle it off, so the action staying
        // checked shows that the model's state is kept.
        f.action(2)->trigger();
        QVERIFY(f.action(2)->isChecked());
    }

    void openingTheMenuTellsTheModel() {
        Fixture f;
        QSignalSpy opening(&f.model, &StatusMenuModel::menuWillOpen);
        // Emitting aboutToShow directly has the same effect as the menu opening.
        emit f.tray.menu()->aboutToShow();
        QCOMPARE(opening.count(), 1);
    }

    void theIconFollowsSymbolAndTint() {
        Fixture f;
        // Each change is drawn on the next turn.
        const auto change = [&](auto set, const QString& value) {
            (f.model.*set)(value);
            QCoreApplication::sendPostedEvents(&f.tray, QEvent::MetaCall);
            return f.tray.icon();
        };
        // Without a symbol there is no icon. After setIcon the icon stays null until the queued
        // call is delivered, so the update is not immediate.
        QVERIFY(f.tray.icon().isNull());
        f.model.setIcon(QStringLiteral("mic"));
        QVERIFY(f.tray.icon().isNull());
        QCoreApplication::sendPostedEvents(&f.tray, QEvent::MetaCall);
        const QIcon plain = f.tray.icon();
        QVERIFY(!plain.isNull());
        const QIcon slashed = change(&StatusMenuModel::setIcon, QStringLiteral("mic.slash"));
        // A different symbol must give both a new cache key and different pixels.
        QVERIFY(slashed.cacheKey() != plain.cacheKey());
        QVERIFY(imageOf(slashed) != imageOf(plain));
        const QIcon filled = change(&StatusMenuModel::setIcon, QStringLiteral("mic.fill"));
        const QIcon red = change(&StatusMenuModel::setTint, QStringLiteral("red"));
        const QIcon blue = change(&StatusMenuModel::setTint, QStringLiteral("blue"));
        // The tint alone changes the pixels, and each tint gives a different drawing.
        QVERIFY(imageOf(red) != imageOf(filled));
        QVERIFY(imageOf(blue) != imageOf(red));
        // Back to a symbol drawn before: the same drawing again.
        QCOMPARE(change(&StatusMenuModel::setTint, QStringLiteral("red")).cacheKey(),
                 red.cacheKey());
    }

    // The test expects no tray host in its environment. show() must log exactly this info message,
    // which ignoreMessage requires, and then report that it is waiting for a host.
    void withoutATrayHostNothingIsShown() {
        Fixture f;
        f.model.setIcon(QStringLiteral("mic"));
        QTest::ignoreMessage(
            QtInfoMsg, "No system tray on this desktop yet; the tray item shows when one starts.");
        f.tray.show();
        QVERIFY(f.tray.isWaitingForHost());
    }
};

// A full application object is created, as a QMenu needs one.
QTEST_MAIN(TrayIconTest)
#include "tst_trayicon.moc"
