// The installed application, started the way the desktop starts it (its desktop entry) with no
// service running, starts the service it is set up for, dictates with it, and takes it along
// when it ends.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

#include "DesktopApps.h"
#include "E2eStack.h"
#include "HelperProcess.h"
#include "LoopbackPorts.h"

namespace {

// Timeout in milliseconds for waits on the installed application and its service.
constexpr int wait = 30000;
// Names both the session bus service the application registers and its installed desktop entry.
const QString bundleId = QStringLiteral("io.voxlin.Voxlin");
// Speech of a real reader, which the offline recogniser hears well.
const QString speechFile = QStringLiteral(
    "/usr/share/pocketsphinx/test/data/librivox/sense_and_sensibility_01_austen_64kb-0920.wav");

using LoopbackPorts::answers;

}  // namespace

// Installs the build into a temporary prefix, signs a user in through a service run by hand, then
// launches the installed application from its desktop entry and checks that it starts the service,
// dictates through it and stops it on SIGTERM.
class E2eInstalledTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_prefix;
    // Free loopback port written into the installed information file; the service the application
    // starts must listen on it.
    quint16 m_port = 0;
    // Pid of the running application, read from the session bus; 0 when it is not running, and
    // cleanupTestCase kills any left over.
    qint64 m_appPid = 0;

    QString logFile() const {
        return qEnvironmentVariable("XDG_STATE_HOME") + QStringLiteral("/Voxlin/voxlin-server.log");
    }
    // Empty when the log file cannot be opened, so contains() checks simply keep waiting.
    QByteArray serviceLog() const {
        QFile file(logFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void initTestCase() {
        // Installs the build tree into the temporary prefix, with a two-minute timeout.
        QVERIFY(DesktopApps::run(QStringLiteral("cmake"),
                                 {QStringLiteral("--install"), QStringLiteral(VOXLIN_BUILD_DIR),
                                  QStringLiteral("--prefix"), m_prefix.path()},
                                 120000));
        // An administrator's choice of port, in the installed information file.
        m_port = LoopbackPorts::free();
        // "pk_test_" followed by the base64 of the loopback address, the port and a trailing "$",
        // with no padding.
        const QString publishableKey =
            QStringLiteral("pk_test_") +
            QString::fromLatin1(QStringLiteral("127.0.0.1:%1$")
                                    .arg(m_port)
                                    .toLatin1()
                                    .toBase64(QByteArray::OmitTrailingEquals));
        QFile info(m_prefix.filePath(QStringLiteral("share/voxlin/info.json")));
        QVERIFY(info.open(QIODevice::ReadWrite));
        // The installed file is read, the two values are replaced and the rest is kept, then the
        // file is truncated and written back.
        QJsonObject values = QJsonDocument::fromJson(info.readAll()).object();
        values.insert(QStringLiteral("VoxlinBackendURL"),
                      QStringLiteral("http://127.0.0.1:%1/").arg(m_port));
        values.insert(QStringLiteral("VoxlinClerkPublishableKey"), publishableKey);
        QVERIFY(info.resize(0));
        info.write(QJsonDocument(values).toJson());
        info.close();

        // The user signed in on an earlier day, through the same service and its data.
        const QString server = m_prefix.filePath(QStringLiteral("bin/voxlin-server"));
        {
            // Run through sh so the service's stderr joins its stdout, and its log goes to stdout,
            // where lines() can see "Listening on".
            HelperProcess earlier(QStringLiteral("sh"),
                                  {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$@\" 2>&1"),
                                   server, QStringLiteral("--port"), QString::number(m_port),
                                   QStringLiteral("--log-file"), QStringLiteral("-"),
                                   QStringLiteral("--test-email-code"), QStringLiteral("424242")});
            QTRY_VERIFY_WITH_TIMEOUT(
                earlier.lines().join(QLatin1Char('\n')).contains(QLatin1String("Listening on")),
                wait);
            const auto signedIn = DesktopApps::run(
                QStringLiteral(VOXLIN_SIGNIN),
                {publishableKey, bundleId, QStringLiteral("e2e@voxlin.test"),
                 QStringLiteral("a long enough test password"), QStringLiteral("424242")},
                wait);
            // The sign-in tool must report success on its output.
            QVERIFY(signedIn && signedIn->startsWith("signed-in"));
        }
        // The hand-run service ends with its block; the port must be quiet before the test so any
        // later answer comes from the service the application starts.
        QTRY_VERIFY_WITH_TIMEOUT(!answers(m_port), wait);
    }

    void cleanupTestCase() {
        // A leftover application from a failed test is killed.
        if (m_appPid > 0) {
            ::kill(static_cast<pid_t>(m_appPid), SIGKILL);
        }
    }

    void theDesktopEntryStartsTheServiceAndDictates() {
        DesktopApps apps;
        const auto editor = apps.startMousepad();
        QVERIFY(editor);
        QVERIFY(DesktopApps::focus(editor->window));
        qunsetenv("VOXLIN_INFO");
        // The installed bin directory goes first on PATH, so the installed binaries are found
        // ahead of others.
        qputenv("PATH", (m_prefix.filePath(QStringLiteral("bin")) + QLatin1Char(':') +
                         qEnvironmentVariable("PATH"))
                            .toLocal8Bit());
        // Started through its desktop entry, the way the desktop starts it.
        QVERIFY(DesktopApps::run(
            QStringLiteral("gio"),
            {QStringLiteral("launch"),
             m_prefix.filePath(QStringLiteral("share/applications/%1.desktop").arg(bundleId))}));
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        // The application registers the bundle id on the session bus; its pid comes from the bus.
        QTRY_VERIFY_WITH_TIMEOUT(bus->isServiceRegistered(bundleId), wait);
        m_appPid = bus->servicePid(bundleId);
        QVERIFY(m_appPid > 0);
        // The service the application started answers on the configured port.
        QTRY_VERIFY_WITH_TIMEOUT(answers(m_port), wait);
        // Signed in once it has fetched the user's settings from the service it started.
        QTRY_VERIFY_WITH_TIMEOUT(serviceLog().contains("GET /settings 200"), wait);

        QVERIFY(DesktopApps::focus(editor->window));
        QVERIFY(DesktopApps::xdotool({QStringLiteral("keydown"), QStringLiteral("Alt_L")}));
        const bool recording = QTest::qWaitFor([] { return E2eStack::isRecording(); }, wait);
        // Speech is played only once recording has begun.
        const bool played = recording && E2eStack::play(speechFile);
        QVERIFY(DesktopApps::xdotool({QStringLiteral("keyup"), QStringLiteral("Alt_L")}));
        QVERIFY(recording);
        QVERIFY(played);
        QTRY_VERIFY_WITH_TIMEOUT(serviceLog().contains("POST /transcribe 200"), wait);
        const auto editorPid =
            DesktopApps::run(QStringLiteral("xdotool"),
                             {QStringLiteral("getwindowpid"), QString::number(editor->window)});
        QVERIFY(editorPid);
        // A stack with no parts, used only to read the editor's text.
        E2eStack reader({});
        // The transcript of the played reading must contain this word, in any case.
        QTRY_VERIFY_WITH_TIMEOUT(reader.focusedText(editorPid->trimmed().toLongLong())
                                     .value_or(QString())
                                     .contains(QLatin1String("respectable"), Qt::CaseInsensitive),
                                 wait);

        // Ended by the session (a log-out), the application takes its service along.
        QCOMPARE(::kill(static_cast<pid_t>(m_appPid), SIGTERM), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!bus->isServiceRegistered(bundleId), wait);
        m_appPid = 0;
        // The service's port stops answering once the application has gone.
        QTRY_VERIFY_WITH_TIMEOUT(!answers(m_port), wait);
    }
};

QTEST_MAIN(E2eInstalledTest)
#include "tst_e2einstalled.moc"
