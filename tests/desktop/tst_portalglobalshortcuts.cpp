// The hold key through the desktop portal's global shortcuts, against a scripted portal on the
// session's bus: binding, the hold from Activated and Deactivated, the keys the user picked.
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "FakePortal.h"
#include "platform/wayland/PortalGlobalShortcuts.h"

namespace {

using State = PortalGlobalShortcuts::State;

// A shortcut bound once the portal has answered.
std::unique_ptr<PortalGlobalShortcuts> boundShortcut() {
    auto shortcut = std::make_unique<PortalGlobalShortcuts>(QDBusConnection::sessionBus());
    shortcut->bind();
    if (!QTest::qWaitFor([&] {
            return shortcut->state() != State::unknown && shortcut->state() != State::asking;
        })) {
        return nullptr;
    }
    return shortcut;
}

}  // namespace

class TestPortalGlobalShortcuts : public QObject {
    Q_OBJECT

private slots:
    void aHoldFollowsActivatedAndDeactivated() {
        FakePortal portal({});
        QVERIFY(portal.isServing());
        auto shortcut = boundShortcut();
        QVERIFY(shortcut);
        QCOMPARE(shortcut->state(), State::granted);
        QVERIFY(shortcut->isOffered());
        const QVariantMap bind = portal.callsTo(QStringLiteral("BindShortcuts")).at(0).options;
        QCOMPARE(
            bind.value("shortcut dictate").toMap(),
            (QVariantMap{{"description", "Hold to dictate"}, {"preferred_trigger", "ALT+space"}}));
        QCOMPARE(shortcut->trigger(), QStringLiteral("Alt+Space"));

        QSignalSpy pressed(shortcut.get(), &PortalGlobalShortcuts::pressed);
        QSignalSpy released(shortcut.get(), &PortalGlobalShortcuts::released);
        const QString session = portal.session(QStringLiteral("GlobalShortcuts"));
        // Another client's session and another id are none of ours.
        portal.activate(session + QStringLiteral("x"), QStringLiteral("dictate"), true);
        portal.activate(session, QStringLiteral("other"), true);
        portal.activate(session, QStringLiteral("dictate"), true);
        portal.activate(session, QStringLiteral("dictate"), true);  // a repeat while held
        QTRY_COMPARE(pressed.size(), 1);
        QCOMPARE(released.size(), 0);
        portal.activate(session, QStringLiteral("dictate"), false);
        QTRY_COMPARE(released.size(), 1);
        // The next hold, and one the desktop cuts short by ending the session.
        portal.activate(session, QStringLiteral("dictate"), true);
        QTRY_COMPARE(pressed.size(), 2);
        portal.closeSession(session);
        QTRY_COMPARE(released.size(), 2);
        QCOMPARE(shortcut->state(), State::idle);
        QCOMPARE(pressed.size(), 2);
        QVERIFY2(portal.rejected.isEmpty(), qPrintable(portal.rejected.join(u'\n')));
    }

    void theTriggerIsListedWhenTheBindingLeavesItOut() {
        FakePortal portal({});
        QVERIFY(portal.isServing());
        portal.bindAnswersShortcuts = false;
        portal.triggerDescription = QStringLiteral("Meta+D");
        auto shortcut = boundShortcut();
        QVERIFY(shortcut);
        QCOMPARE(shortcut->state(), State::granted);
        QTRY_COMPARE(shortcut->trigger(), QStringLiteral("Meta+D"));
        QCOMPARE(portal.callsTo(QStringLiteral("ListShortcuts")).size(), 1);
        // The user picks other keys in the desktop's settings.
        QSignalSpy changed(shortcut.get(), &PortalGlobalShortcuts::triggerChanged);
        portal.changeTrigger(portal.session(QStringLiteral("GlobalShortcuts")),
                             QStringLiteral("Ctrl+Alt+D"));
        QTRY_COMPARE(shortcut->trigger(), QStringLiteral("Ctrl+Alt+D"));
        QCOMPARE(changed.size(), 1);
    }

    void aRefusedBindingHoldsNothing() {
        FakePortal portal({});
        QVERIFY(portal.isServing());
        portal.responses.insert(QStringLiteral("BindShortcuts"), 1);
        auto shortcut = boundShortcut();
        QVERIFY(shortcut);
        QCOMPARE(shortcut->state(), State::refused);
        QVERIFY(shortcut->isOffered());
        const QString session = portal.session(QStringLiteral("GlobalShortcuts"));
        QTRY_VERIFY(portal.closed.contains(session));
        QSignalSpy pressed(shortcut.get(), &PortalGlobalShortcuts::pressed);
        portal.activate(session, QStringLiteral("dictate"), true);
        // A signal the test can wait for, sent after the one that must be ignored.
        QSignalSpy changed(shortcut.get(), &PortalGlobalShortcuts::stateChanged);
        portal.responses.clear();
        shortcut->bind();
        QTRY_COMPARE(shortcut->state(), State::granted);
        QCOMPARE(pressed.size(), 0);
    }

    void aDesktopWithoutTheInterfaceIsToldApart() {
        // GNOME 43's portal: a remote desktop, no global shortcuts.
        FakePortal::Offers offers;
        offers.globalShortcuts = false;
        FakePortal portal(offers);
        QVERIFY(portal.isServing());
        auto shortcut = boundShortcut();
        QVERIFY(shortcut);
        QCOMPARE(shortcut->state(), State::absent);
        QVERIFY(!shortcut->isOffered());
        QVERIFY(portal.calls.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPortalGlobalShortcuts)
#include "tst_portalglobalshortcuts.moc"
