// Starting the service on this computer when nothing answers at its address, and only then.
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "LoopbackPorts.h"
#include "service/LocalServiceStarter.h"

using LoopbackPorts::answers;

// Runs real processes and sockets on the loopback interface, so the waits below use wall-clock
// timeouts.
class TstLocalServiceStarter : public QObject {
    Q_OBJECT

private slots:
    void onlyPlainHttpToThisComputerIsLocal_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("local");
        QTest::newRow("IPv4 loopback") << "http://127.0.0.1:8178/" << true;
        QTest::newRow("localhost") << "http://LocalHost:8178/" << true;
        QTest::newRow("IPv6 loopback") << "http://[::1]:8178/" << true;
        QTest::newRow("https") << "https://127.0.0.1:8178/" << false;
        QTest::newRow("another computer") << "http://voxlin.example:8178/" << false;
        QTest::newRow("a private network") << "http://10.0.0.2:8178/" << false;
        QTest::newRow("no port") << "http://127.0.0.1/" << false;
    }
    void onlyPlainHttpToThisComputerIsLocal() {
        QFETCH(QString, url);
        QFETCH(bool, local);
        QCOMPARE(LocalServiceStarter::isLocal(QUrl(url)), local);
    }

    // Whoever answers already keeps the port: no second copy.
    void aServiceThatAnswersIsLeftAlone() {
        // Listening on port 0 lets the system pick a free port, which is then placed in the
        // service URL.
        QTcpServer other;
        QVERIFY(other.listen(QHostAddress::LocalHost));
        LocalServiceStarter starter(
            QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(other.serverPort())),
            QStringLiteral(VOXLIN_SERVER_BINARY), m_dir.filePath(QStringLiteral("log")));
        QSignalSpy settled(&starter, &LocalServiceStarter::settled);
        starter.start();
        QVERIFY(settled.wait(10000));
        // settled's first argument reports whether a process was started; false here because
        // something already answers.
        QCOMPARE(settled.first().first().toBool(), false);
        QVERIFY(!starter.isRunning());
    }

    // The binary path points into the empty temporary directory, so the start attempt fails and
    // settles false.
    void nothingStartsWhenTheServiceIsNotInstalled() {
        LocalServiceStarter starter(
            QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(LoopbackPorts::free())),
            m_dir.filePath(QStringLiteral("no-such-server")),
            m_dir.filePath(QStringLiteral("log")));
        QSignalSpy settled(&starter, &LocalServiceStarter::settled);
        starter.start();
        QVERIFY(settled.wait(10000));
        QCOMPARE(settled.first().first().toBool(), false);
    }

    // Started when nothing answers, private log and all, and gone with the application.
    void aMissingServiceIsStartedAndStoppedWithTheApplication() {
        const quint16 port = LoopbackPorts::free();
        // The log sits under directories that do not yet exist in m_dir, so passing the exists
        // check means the starter created them.
        const QString log = m_dir.filePath(QStringLiteral("state/Voxlin/voxlin-server.log"));
        // Points XDG_DATA_HOME into m_dir so XDG-based data paths resolve under the temporary
        // directory during this test.
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toLocal8Bit());
        {
            LocalServiceStarter starter(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)),
                                        QStringLiteral(VOXLIN_SERVER_BINARY), log);
            QSignalSpy settled(&starter, &LocalServiceStarter::settled);
            starter.start();
            QVERIFY(settled.wait(10000));
            QCOMPARE(settled.first().first().toBool(), true);
            // settled(true) can come before the server listens, so the port is polled for up to 20
            // s.
            QTRY_VERIFY_WITH_TIMEOUT(answers(port), 20000);
            QVERIFY(QFile::exists(log));
            // Neither group nor others may read the log; the masked permissions must be empty.
            QCOMPARE(QFile::permissions(log) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                     QFileDevice::Permissions());
        }
        // The starter went out of scope at the closing brace, and the port no longer answers after
        // its destruction.
        QVERIFY(!answers(port));
    }

private:
    // Shared by all tests and removed with its contents when the test object is destroyed.
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TstLocalServiceStarter)
#include "tst_localservicestarter.moc"
