/*
 * Tests the menus a controller builds: the tray menu behind the status item and the three-menu
 * main menu bar. It checks their titles, shortcuts, enabled and visible states, the status icon
 * and tint, and where each command goes. Each case makes a ControllerFixture with real menus,
 * launches it and drives the simulated desktop. It then reads the MenuModel items or checks side
 * effects on the pasteboard, settings, controller log and process launcher. The rows helper
 * flattens a menu into strings, so a whole menu compares in one QCOMPARE. Items worked out at
 * opening time, such as the disable item and the saved-recordings count, are read only after
 * aboutToShow() on the status item.
 */
#include <QSignalSpy>
#include <QTest>

#include "ControllerFixture.h"

namespace {

/// One row of a menu: "title [shortcut]", "-" for a separator, with "(off)" when disabled and
/// "(hidden)" when not shown.
QStringList rows(const MenuModel& menu) {
    QStringList result;
    // A separator yields just "-", with no title, shortcut or state marks.
    for (const auto* item : menu.items()) {
        if (item->isSeparator()) {
            result << QStringLiteral("-");
            continue;
        }
        // Marks are added in a fixed order (shortcut, then "(off)", then "(hidden)"), so " (off)
        // (hidden)" is an item with an empty title that is both disabled and hidden.
        QString row = item->title();
        if (!item->shortcut().isEmpty()) {
            row += QStringLiteral(" [%1]").arg(item->shortcut());
        }
        if (!item->isEnabled()) {
            row += QStringLiteral(" (off)");
        }
        if (!item->isVisible()) {
            row += QStringLiteral(" (hidden)");
        }
        result << row;
    }
    return result;
}

}  // namespace

class MenusTest : public QObject {
    Q_OBJECT
private slots:
    void theMenusAreBuiltInOrderWithTheirShortcuts() {
        ControllerFixture f(ControllerFixture::Menus::real);
        f.launch();
        // The tray menu also holds items that are hidden or disabled at launch, some of them with
        // empty titles, and these appear in the list too.
        QCOMPARE(rows(*f.menu.statusItem()->menu()),
                 (QStringList{
                     "Hold Alt to dictate, add Shift for a prompt (off)",
                     "Hold Ctrl to polish selected text, add Shift for a prompt (off)",
                     "\u26A0\uFE0F Not active: grant Accessibility access\u2026 (hidden)",
                     "-",
                     " (hidden)",
                     "Copy last transcription (off)",
                     "Transcribe 0 saved recordings (hidden)",
                     " (off) (hidden)",
                     "Open Voxlin\u2026",
                     "-",
                     "Restart Voxlin [Ctrl+R]",
                     "Quit Voxlin [Ctrl+Q]",
                 }));
        const auto menus = f.menu.mainMenu()->menus();
        // The main menu holds exactly three menus, and the third is also the one registered as the
        // windows menu.
        QCOMPARE(menus.size(), 3);
        QCOMPARE(menus[0]->title(), "Voxlin");
        QCOMPARE(rows(*menus[0]), (QStringList{"About Voxlin", "-", "Settings… [Ctrl+,]", "-",
                                               "Hide Voxlin [Ctrl+H]", "Hide Others [Ctrl+Alt+H]",
                                               "Show All", "-", "Quit Voxlin [Ctrl+Q]"}));
        QCOMPARE(menus[1]->title(), "Edit");
        QCOMPARE(rows(*menus[1]),
                 (QStringList{"Undo [Ctrl+Z]", "Redo [Ctrl+Shift+Z]", "-", "Cut [Ctrl+X]",
                              "Copy [Ctrl+C]", "Paste [Ctrl+V]", "Select All [Ctrl+A]"}));
        QCOMPARE(menus[2]->title(), "Window");
        QCOMPARE(rows(*menus[2]),
                 (QStringList{"Minimize [Ctrl+M]", "Close [Ctrl+W]", "Voxlin [Ctrl+0]"}));
        QCOMPARE(f.menu.mainMenu()->windowsMenu(), menus[2]);
        QCOMPARE(f.menu.statusItem()->accessibleDescription(), "Voxlin");
    }

    // The gesture column is a space-separated list of steps run after launch; tint is "" when no
    // colour is applied.
    void theIconShowsAccessRecordingAndMode_data() {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("tint");
        // Without Accessibility trust the icon stays "mic.slash", even when a hold is attempted.
        QTest::newRow("no access") << false << ""
                                   << "mic.slash"
                                   << "";
        QTest::newRow("no access, Alt held") << false << "hold"
                                             << "mic.slash"
                                             << "";
        QTest::newRow("access") << true << ""
                                << "mic"
                                << "";
        QTest::newRow("recording") << true << "hold"
                                   << "mic.fill"
                                   << "red";
        // Shift during a recording turns the tint blue, and releasing Shift brings back red while
        // the recording goes on.
        QTest::newRow("recording a prompt") << true << "hold shift"
                                            << "mic.fill"
                                            << "blue";
        QTest::newRow("Shift let go again") << true << "hold shift unshift"
                                            << "mic.fill"
                                            << "red";
        QTest::newRow("recording stopped") << true << "hold release"
                                           << "mic"
                                           << "";
        QTest::newRow("recording cancelled") << true << "hold escape"
                                             << "mic"
                                             << "";
    }
    void theIconShowsAccessRecordingAndMode() {
        QFETCH(bool, trusted);
        QFETCH(QString, gesture);
        QFETCH(QString, icon);
        QFETCH(QString, tint);
        ControllerFixture f(ControllerFixture::Menus::real);
        f.desktop.accessibility.trusted = trusted;
        f.launch();
        // SkipEmptyParts makes an empty gesture run no steps at all.
        for (const QString& step : gesture.split(' ', Qt::SkipEmptyParts)) {
            if (step == "hold") {
                f.startDictation();
            } else if (step == "shift") {
                f.desktop.press(ModifierFlag::Shift);
            } else if (step == "unshift") {
                f.desktop.release(ModifierFlag::Shift);
            } else if (step == "release") {
                // Dropping every modifier ends the hold, which stops the recording.
                f.desktop.setModifiers(0);
            } else if (step == "escape") {
                f.desktop.tapKey(KeyCode::Escape);
            }
        }
        QCOMPARE(f.menu.statusItem()->icon(), icon);
        QCOMPARE(f.menu.statusItem()->tint(), tint);
    }

    void copyLastCopiesWhatWasInsertedTypedPartIncluded() {
        ControllerFixture f(ControllerFixture::Menus::real);
        f.launch();
        f.desktop.pasteboard.setString("before");
        // A disabled item does nothing when triggered, so the pasteboard keeps "before".
        f.item("copyLast").trigger();  // nothing inserted yet: the item is off
        QCOMPARE(f.desktop.pasteboard.string(), "before");

        // Two queued answers: one is the transcription, the other is the clean-up step returning
        // it unchanged.
        f.answer("hello there");
        f.answer("hello there");  // the clean-up, unchanged
        // The text already typed ("Dear ") is part of what counts as last inserted, so the copy is
        // the whole "Dear hello there".
        f.dictate("Dear ");
        QCOMPARE(f.desktop.focusedText, "Dear hello there");
        QVERIFY(f.item("copyLast").isEnabled());
        f.desktop.pasteboard.setString("something else");
        f.item("copyLast").trigger();
        // Marked like a pasted dictation, so clipboard histories do not keep it.
        QCOMPARE(f.desktop.pasteboard.items(),
                 (QList<PasteboardItem>{{{{PasteboardType::plainText, "Dear hello there"},
                                          {PasteboardType::transient, "secret"}}}}));
    }

    void restartRelaunchesThroughTheShellAndQuits_data() {
        QTest::addColumn<bool>("refuseStart");
        QTest::newRow("relaunched") << false;
        QTest::newRow("relaunch fails, still quits") << true;
    }
    void restartRelaunchesThroughTheShellAndQuits() {
        QFETCH(bool, refuseStart);
        ControllerFixture f(ControllerFixture::Menus::real);
        // A path with spaces, quotes and a semicolon, to check how it is handed to the shell.
        f.desktop.bundle.executable = "/opt/My \"Apps\"/voxlin; rm -rf ~";
        f.desktop.processes.refuseStart = refuseStart;
        f.launch();
        f.item("restart").trigger();
        QCOMPARE(f.desktop.processes.launches.size(), 1);
        const auto launch = f.desktop.processes.launches.first();
        // The script is fixed and the path comes in as a separate argument, which sh binds to $0.
        // Because "$0" is quoted, the quotes and semicolon in the path stay one word and are never
        // read as shell syntax.
        QCOMPARE(launch.program, "/bin/sh");
        QCOMPARE(launch.arguments, (QStringList{"-c", "sleep 0.5; exec \"$0\" --after-restart",
                                                "/opt/My \"Apps\"/voxlin; rm -rf ~"}));
        QVERIFY(launch.detached);
        // Quits with status 0 even when the relaunch could not start.
        QCOMPARE(f.desktop.processes.terminatedWith, 0);
    }

    void menuCommandsReachTheController_data() {
        // The -1 row uses the tray menu; any other value indexes mainMenu()->menus().
        // terminatedWith -1 means no termination is expected.
        QTest::addColumn<int>("menu");  // -1 for the tray menu
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<int>("terminatedWith");
        QTest::newRow("tray: open") << -1 << "openMainWindow"
                                    << "window.show default" << -1;
        QTest::newRow("tray: quit") << -1 << "quit"
                                    << "" << 0;
        QTest::newRow("settings") << 0 << "settings"
                                  << "window.show dictation" << -1;
        QTest::newRow("quit") << 0 << "quit"
                              << "" << 0;
        QTest::newRow("window") << 2 << "mainWindow"
                                << "window.show default" << -1;
    }
    void menuCommandsReachTheController() {
        QFETCH(int, menu);
        QFETCH(QString, id);
        QFETCH(QString, logged);
        QFETCH(int, terminatedWith);
        ControllerFixture f(ControllerFixture::Menus::real);
        f.launch();
        MenuModel* model =
            menu < 0 ? f.menu.statusItem()->menu() : f.menu.mainMenu()->menus().at(menu);
        model->item(id)->trigger();
        // An empty logged value means the command leaves no controller log entry.
        QCOMPARE(f.log, logged.isEmpty() ? QStringList{} : QStringList{logged});
        QCOMPARE(f.desktop.processes.terminatedWith, terminatedWith);
    }

    void standardCommandsAreLeftToTheViews() {
        ControllerFixture f(ControllerFixture::Menus::real);
        f.launch();
        MenuModel* edit = f.menu.mainMenu()->menus().at(1);
        // Paste is only announced through MenuModel::triggered with its id; the controller neither
        // logs it nor quits.
        QSignalSpy spy(edit, &MenuModel::triggered);
        edit->item("paste")->trigger();
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().toString(), "paste");
        QVERIFY(f.log.isEmpty());
        QCOMPARE(f.desktop.processes.terminatedWith, -1);
    }

    void theDisableItemNamesTheFrontAppOrSiteAndToggles_data() {
        // A front value of "id|name" is split on '|' into bundle identifier and display name.
        QTest::addColumn<QString>("front");  // "id|name", "self" or "" for none
        QTest::addColumn<QString>("host");   // the page a browser shows, "" for none
        QTest::addColumn<QStringList>("apps");
        QTest::addColumn<QStringList>("sites");
        QTest::addColumn<QString>("title");  // "" when the item is hidden
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QStringList>("appsAfter");
        QTest::addColumn<QStringList>("sitesAfter");
        const QStringList none;
        const QStringList ed{"org.example.Editor"};
        const QStringList ff{"firefox"};
        // The app is not listed, so the item is unchecked and triggering adds it.
        QTest::newRow("app on") << "org.example.Editor|Editor"
                                << "" << none << none << "Disable in Editor" << false << ed << none;
        QTest::newRow("app off") << "org.example.Editor|Editor"
                                 << "" << ed << none << "Disable in Editor" << true << none << none;
        // An empty display name gives the fallback title "Disable in this app".
        QTest::newRow("app without a name") << "org.example.Tool|"
                                            << "" << none << none << "Disable in this app" << false
                                            << QStringList{"org.example.Tool"} << none;
        // When this app or nothing is in front, the item is hidden and triggering changes no
        // setting.
        QTest::newRow("this app") << "self"
                                  << "" << none << none << "" << false << none << none;
        QTest::newRow("nothing in front") << ""
                                          << "" << none << none << "" << false << none << none;
        QTest::newRow("site on") << "firefox|Firefox"
                                 << "docs.example.com" << none << none
                                 << "Disable on docs.example.com" << false << none
                                 << QStringList{"docs.example.com"};
        // a.docs.example.com falls under the listed "example.com", so it shows checked, and
        // triggering removes that parent entry while leaving "other.org".
        QTest::newRow("subdomain of a listed site")
            << "firefox|Firefox"
            << "a.docs.example.com" << none << QStringList{"other.org", "example.com"}
            << "Disable on a.docs.example.com" << true << none << QStringList{"other.org"};
        // A listed subdomain does not cover its parent, so example.com is unchecked and triggering
        // appends it.
        QTest::newRow("parent of a listed site")
            << "firefox|Firefox"
            << "example.com" << none << QStringList{"docs.example.com"} << "Disable on example.com"
            << false << none << QStringList{"docs.example.com", "example.com"};
        // A browser disabled as a whole takes the app title and check mark, and triggering removes
        // it from the apps list; the site lists stay untouched.
        QTest::newRow("browser off as a whole")
            << "firefox|Firefox"
            << "example.com" << ff << none << "Disable in Firefox" << true << none << none;
        // A browser showing no page hides the item.
        QTest::newRow("browser without a page")
            << "firefox|Firefox"
            << "" << none << none << "" << false << none << none;
    }
    void theDisableItemNamesTheFrontAppOrSiteAndToggles() {
        QFETCH(QString, front);
        QFETCH(QString, host);
        QFETCH(QStringList, apps);
        QFETCH(QStringList, sites);
        QFETCH(QString, title);
        QFETCH(bool, checked);
        QFETCH(QStringList, appsAfter);
        QFETCH(QStringList, sitesAfter);
        ControllerFixture f(ControllerFixture::Menus::real);
        // Only this identifier counts as a browser.
        f.controller.isBrowser = [](const QString& id) {
            return id == "firefox";
        };
        QStringList lookedUp;
        // Records every host lookup, so the test can tell whether the page was asked for.
        f.controller.hotkey().frontmostSiteHost =
            [&](const RunningApplication& app) -> std::optional<QString> {
            lookedUp << app.bundleIdentifier;
            return host.isEmpty() ? std::nullopt : std::optional<QString>(host);
        };
        f.launch();
        if (front == "self") {
            f.desktop.workspace.activate(f.desktop.workspace.self);
        } else if (front.isEmpty()) {
            f.desktop.workspace.clearFrontmost();
        } else {
            const QStringList parts = front.split('|');
            f.desktop.workspace.activate({parts[0], 4000, parts[1]});
        }
        for (const QString& app : apps) {
            f.settings.setDisabledApp(true, app);
        }
        for (const QString& site : sites) {
            f.settings.setDisabledSite(true, site);
        }

        // The disable item is worked out when the menu opens, so it is read only after this call.
        f.menu.statusItem()->aboutToShow();
        MenuItemModel& item = f.item("disableInApp");
        QCOMPARE(item.isVisible(), !title.isEmpty());
        if (!title.isEmpty()) {
            QCOMPARE(item.title(), title);
            QCOMPARE(item.isChecked(), checked);
        }
        // A browser turned off as a whole is not searched for its page.
        QCOMPARE(lookedUp.isEmpty(), !front.startsWith("firefox") || !apps.isEmpty());

        // Triggered in every row, including the hidden ones, which must leave both lists as they
        // were.
        item.trigger();
        QCOMPARE(f.settings.disabledApps(), appsAfter);
        QCOMPARE(f.settings.disabledSites(), sitesAfter);
    }

    void theDisableItemIsRecomputedOnEveryOpening() {
        ControllerFixture f(ControllerFixture::Menus::real);
        f.launch();
        f.desktop.workspace.activate({"org.example.Paint", 4000, "Paint"});
        f.menu.statusItem()->aboutToShow();
        f.item("disableInApp").trigger();
        QCOMPARE(f.settings.disabledApps(), QStringList{"org.example.Paint"});

        // Reopening shows the new setting as checked.
        f.menu.statusItem()->aboutToShow();
        QVERIFY(f.item("disableInApp").isChecked());
        f.desktop.workspace.activate(f.desktop.workspace.self);
        f.menu.statusItem()->aboutToShow();
        QVERIFY(!f.item("disableInApp").isVisible());
        // The item is hidden, so triggering it must leave the list as it was.
        f.item("disableInApp").trigger();  // hidden: nothing to toggle
        QCOMPARE(f.settings.disabledApps(), QStringList{"org.example.Paint"});
    }

    void openingTheMenuCountsTheSavedRecordings() {
        ControllerFixture f(ControllerFixture::Menus::real);
        f.launch();
        // With no saved recordings the item is hidden.
        QVERIFY(!f.item("pending").isVisible());
        // An empty file is enough for save() to accept it.
        const QString path = f.desktop.paths.temporaryDirectory() + "/earlier.wav";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(f.controller.pendingRecordings().save(path, false));
        f.menu.statusItem()->aboutToShow();
        // The count is singular for one recording, and plural as in "Transcribe 0 saved
        // recordings".
        QCOMPARE(f.item("pending").title(), "Transcribe 1 saved recording");
        QVERIFY(f.item("pending").isVisible());
    }
};

QTEST_GUILESS_MAIN(MenusTest)
#include "tst_menus.moc"
