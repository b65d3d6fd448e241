/*
 * Tests how the controller handles missing accessibility and microphone permissions, using
 * ControllerFixture with real menus. While the accessibility check fails, a warning item shows and
 * the status icon is the crossed-out microphone. Once access is granted, the next check hides the
 * item, restores the icon and turns on the hotkey. Triggering the warning item arms the guide and
 * opens the Accessibility settings pane. fixMicrophone asks for microphone access only when the
 * state is not yet decided, and opens the Microphone pane otherwise.
 */
#include <QTest>

#include "ControllerFixture.h"

class PermissionsTest : public QObject {
    Q_OBJECT
private slots:
    void theWarningStaysUntilAccessIsGranted() {
        ControllerFixture f(ControllerFixture::Menus::real);
        f.desktop.accessibility.trusted = false;
        f.launch();
        QVERIFY(f.item("permission").isVisible());
        QCOMPARE(f.menu.statusItem()->icon(), "mic.slash");
        // Still untrusted after 4.5 s, so the warning stays.
        f.desktop.advance(4.5);
        QVERIFY(f.item("permission").isVisible());

        f.desktop.accessibility.trusted = true;
        // Access is noticed as the clock runs, not when it changes.
        f.desktop.advance(1.5);
        QVERIFY(!f.item("permission").isVisible());
        QCOMPARE(f.menu.statusItem()->icon(), "mic");
        QVERIFY(f.controller.hotkeyActive());
    }

    void theWarningItemArmsTheGuideAndOpensTheSettings() {
        ControllerFixture f(ControllerFixture::Menus::real);
        f.desktop.accessibility.trusted = false;
        f.launch();
        // Triggering logs only guide.arm and opens only the Accessibility pane.
        f.item("permission").trigger();
        QCOMPARE(f.log, QStringList{"guide.arm"});
        QCOMPARE(f.desktop.workspace.openedPanes,
                 QList<Workspace::SettingsPane>{Workspace::SettingsPane::Accessibility});
    }

    void fixMicrophoneAsksOnceThenSendsToTheSettings_data() {
        QTest::addColumn<AudioInput::Authorization>("state");
        QTest::addColumn<bool>("asks");
        QTest::newRow("not determined") << AudioInput::Authorization::NotDetermined << true;
        QTest::newRow("denied") << AudioInput::Authorization::Denied << false;
        QTest::newRow("restricted") << AudioInput::Authorization::Restricted << false;
        QTest::newRow("authorized") << AudioInput::Authorization::Authorized << false;
    }
    void fixMicrophoneAsksOnceThenSendsToTheSettings() {
        QFETCH(AudioInput::Authorization, state);
        QFETCH(bool, asks);
        ControllerFixture f(ControllerFixture::Menus::real);
        f.launch();
        // Set after launch so that only fixMicrophone sees this state; grantOnRequest false makes
        // any request end in refusal.
        f.desktop.audio.authorizationState = state;
        f.desktop.audio.grantOnRequest = false;
        // The difference counts only requests made by fixMicrophone.
        const int before = f.desktop.audio.requestCount;
        f.controller.fixMicrophone();
        // Lets the posted answer to the request run, after which the permissions are checked
        // again.
        f.desktop.clock.runPosted();
        QCOMPARE(f.desktop.audio.requestCount - before, asks ? 1 : 0);
        QCOMPARE(f.log, asks ? QStringList{"events.checkPermissions"} : QStringList{});
        QCOMPARE(f.desktop.workspace.openedPanes,
                 asks ? QList<Workspace::SettingsPane>{}
                      : QList<Workspace::SettingsPane>{Workspace::SettingsPane::Microphone});

        // After a refusal the next try goes to the settings.
        if (asks) {
            // The request was refused, so the second call opens the Microphone pane instead of
            // asking again.
            f.controller.fixMicrophone();
            QCOMPARE(f.desktop.workspace.openedPanes,
                     QList<Workspace::SettingsPane>{Workspace::SettingsPane::Microphone});
        }
    }
};

// Runs the slots without a GUI application object.
QTEST_GUILESS_MAIN(PermissionsTest)
#include "tst_permissions.moc"
