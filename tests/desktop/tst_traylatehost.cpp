#include <QTest>

#include "DesktopApps.h"
#include "HelperProcess.h"
#include "platform/x11/X11DesktopShell.h"
#include "window/TrayIcon.h"
#include "window/models/StatusMenuModel.h"

// The session has no tray at first; the item shows once a tray host starts.
class TrayLateHostTest : public QObject {
    Q_OBJECT
private slots:
    void showsOnceATrayHostAppears() {
        StatusMenuModel model;
        model.setIcon(QStringLiteral("mic"));
        X11DesktopShell shell;
        TrayIcon tray(model, shell);
        tray.show();
        QVERIFY(tray.isWaitingForHost());

        DesktopApps apps;
        HelperProcess* host = apps.startHelper(QStringLiteral(VOXLIN_FAKETRAY), {});
        QVERIFY(!host->waitForLine(QStringLiteral("ready")).isEmpty());
        // The item asks the new host to dock it.
        QVERIFY(!host->waitForLine(QStringLiteral("dock "), 10000).isEmpty());
        QVERIFY(!tray.isWaitingForHost());
    }
};

QTEST_MAIN(TrayLateHostTest)
#include "tst_traylatehost.moc"
