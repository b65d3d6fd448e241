/*
 * Checks what AutostartSettings opens to show login items on each desktop, and its fallback to
 * opening the autostart folder. Each row gives a colon-separated desktop list such as
 * ubuntu:GNOME, the programs a lookup callback reports installed, and whether the simulated
 * launcher refuses to start anything. SimProcessLauncher records launches, and a second callback
 * records paths handed to the file manager. The test reads both records to see which branch open()
 * took.
 */
#include <QTemporaryDir>
#include <QTest>

#include "platform/linux/AutostartSettings.h"
#include "platform/sim/SimProcessLauncher.h"

// Where "Open Login Items" takes the user on each desktop.
class TestAutostartSettings : public QObject {
    Q_OBJECT

private slots:
    void opensTheDesktopsOwnSettingsElseTheFolder_data() {
        QTest::addColumn<QString>("desktop");
        // Installed programs.
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<bool>("refuseStart");
        // The command started, or empty when the folder is opened instead.
        QTest::addColumn<QStringList>("started");

        // With both Plasma programs installed, systemsettings is the one started.
        const QStringList plasma{"systemsettings", "kcmshell5"};
        QTest::newRow("Plasma") << "KDE" << plasma << false
                                << QStringList{"/usr/bin/systemsettings", "kcm_autostart"};
        QTest::newRow("older Plasma") << "KDE" << QStringList{"kcmshell5"} << false
                                      << QStringList{"/usr/bin/kcmshell5", "kcm_autostart"};
        QTest::newRow("Xfce") << "XFCE" << QStringList{"xfce4-session-settings"} << false
                              << QStringList{"/usr/bin/xfce4-session-settings"};
        QTest::newRow("Cinnamon") << "X-Cinnamon" << QStringList{"cinnamon-settings"} << false
                                  << QStringList{"/usr/bin/cinnamon-settings", "startup"};
        QTest::newRow("Ubuntu's GNOME")
            << "ubuntu:GNOME" << QStringList{"gnome-session-properties"} << false
            << QStringList{"/usr/bin/gnome-session-properties"};
        // With only an unrelated settings program installed, GNOME falls back to the folder.
        QTest::newRow("GNOME without Startup Applications")
            << "GNOME" << QStringList{"systemsettings"} << false << QStringList{};
        // Plasma's programs are installed but not used on an unknown desktop: the desktop name
        // decides.
        QTest::newRow("unknown desktop") << "sway" << plasma << false << QStringList{};
        QTest::newRow("no desktop named") << "" << plasma << false << QStringList{};
        // When the launcher refuses to start the settings, open() still succeeds by opening the
        // folder.
        QTest::newRow("settings that do not start") << "KDE" << plasma << true << QStringList{};
    }

    void opensTheDesktopsOwnSettingsElseTheFolder() {
        QFETCH(QString, desktop);
        QFETCH(QStringList, installed);
        QFETCH(bool, refuseStart);
        QFETCH(QStringList, started);
        QTemporaryDir home;
        SimProcessLauncher processes;
        processes.refuseStart = refuseStart;
        QStringList opened;
        const QString folder = home.path() + QStringLiteral("/config/autostart");
        // The lookup returns an empty string for a missing program and /usr/bin/<name> for an
        // installed one; the opener records the path and reports success.
        AutostartSettings settings(
            processes, folder, desktop.split(QLatin1Char(':'), Qt::SkipEmptyParts),
            [&installed](const QString& name) {
                return installed.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
            },
            [&opened](const QString& path) {
                opened << path;
                return true;
            });

        // open() returns true in every row, whichever branch it takes.
        QVERIFY(settings.open());
        if (started.isEmpty()) {
            // The folder, made when missing, in the file manager.
            QCOMPARE(opened, QStringList{folder});
            QVERIFY(QFileInfo(folder).isDir());
        } else {
            QVERIFY(opened.isEmpty());
            QVERIFY(!processes.launches.isEmpty());
            const SimProcessLauncher::Launch& launch = processes.launches.last();
            // The settings program must be started detached.
            QVERIFY(launch.detached);
            QCOMPARE(QStringList{launch.program} + launch.arguments, started);
        }
    }

    void aFolderThatCannotBeMadeOpensTheNearestAboveIt() {
        QTemporaryDir home;
        // A plain file named config blocks creating config/autostart beneath it.
        QFile blocker(home.path() + QStringLiteral("/config"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        SimProcessLauncher processes;
        QStringList opened;
        AutostartSettings settings(
            processes, home.path() + QStringLiteral("/config/autostart"), {},
            [](const QString&) { return QString(); },
            [&opened](const QString& path) {
                opened << path;
                return true;
            });
        QVERIFY(settings.open());
        // Since the folder cannot be made, the home directory, the nearest existing folder above
        // it, is opened instead.
        QCOMPARE(opened, QStringList{home.path()});
    }
};

QTEST_GUILESS_MAIN(TestAutostartSettings)
#include "tst_autostartsettings.moc"
