// Which backend a start chooses, from the session's variables and the override.
#include <QTest>

#include "platform/linux/DesktopSession.h"

using Kind = DesktopSession::Kind;
// Registering Kind as a metatype lets it be stored in a QVariant, which QTest::addColumn and
// QFETCH need for the expected column.
Q_DECLARE_METATYPE(DesktopSession::Kind)

class TstDesktopSession : public QObject {
    Q_OBJECT

private slots:
    void choosesTheSessionsOwnDesktop_data();
    void choosesTheSessionsOwnDesktop();
};

void TstDesktopSession::choosesTheSessionsOwnDesktop_data() {
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<QString>("override");
    QTest::addColumn<Kind>("expected");

    const QString display = QStringLiteral("DISPLAY=:0");
    const QString wayland = QStringLiteral("WAYLAND_DISPLAY=wayland-0");
    // Each row gives the session's variables as NAME=value strings, an override ("" for none) and
    // the backend that detection must choose.
    QTest::newRow("X11") << QStringList{display, "XDG_SESSION_TYPE=x11"} << "" << Kind::X11;
    QTest::newRow("Wayland with XWayland")
        << QStringList{display, wayland, "XDG_SESSION_TYPE=wayland"} << "" << Kind::Wayland;
    QTest::newRow("Wayland, session type unset") << QStringList{wayland} << "" << Kind::Wayland;
    // XDG_SESSION_TYPE outweighs which display variables exist: DISPLAY and WAYLAND_DISPLAY are
    // both set here, yet type x11 gives X11.
    QTest::newRow("X11 session with a nested compositor's variable")
        << QStringList{display, wayland, "XDG_SESSION_TYPE=x11"} << "" << Kind::X11;
    QTest::newRow("nothing") << QStringList{"XDG_SESSION_TYPE=tty"} << "" << Kind::None;
    QTest::newRow("override to X11 under Wayland")
        << QStringList{display, wayland, "XDG_SESSION_TYPE=wayland"} << "x11" << Kind::X11;
    // A known override whose desktop has no variable gives None without an error; the check at the
    // end expects an empty error for every override except "mir".
    QTest::newRow("override to a desktop that is not there")
        << QStringList{display} << "wayland" << Kind::None;
    QTest::newRow("unknown override") << QStringList{display} << "mir" << Kind::None;
}

void TstDesktopSession::choosesTheSessionsOwnDesktop() {
    QFETCH(QStringList, variables);
    QFETCH(QString, override);
    QFETCH(Kind, expected);
    QProcessEnvironment environment;
    for (const QString& variable : variables) {
        // section('=', 0, 0) takes the text before the first '=' and section('=', 1) takes
        // everything after it, so "XDG_SESSION_TYPE=x11" becomes name XDG_SESSION_TYPE and value
        // x11.
        environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
    }
    QString error;
    QCOMPARE(DesktopSession::detect(environment, override, &error), expected);
    // Only the unknown override must fill the error; every other row, including an override that
    // finds nothing, must leave it empty.
    QCOMPARE(error.isEmpty(), override != QLatin1String("mir"));
}

QTEST_GUILESS_MAIN(TstDesktopSession)
#include "tst_desktopsession.moc"
