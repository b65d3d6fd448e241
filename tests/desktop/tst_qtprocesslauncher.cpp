// Launching programs, and ending this one through the event loop.
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "platform/linux/QtProcessLauncher.h"

class TestQtProcessLauncher : public QObject {
    Q_OBJECT

private slots:
    void runReportsTheExitCode_data();
    void runReportsTheExitCode();
    void startDetachedStartsTheProgram();
    void terminateEndsTheEventLoopWithTheCode();
};

// Both a program that cannot start and a shell that kills itself with SIGSEGV expect -1. So run
// gives -1 whenever the program does not end with a normal exit, and the program's own code
// otherwise, as with 3.
void TestQtProcessLauncher::runReportsTheExitCode_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("success") << QStringLiteral("sh") << QStringList{"-c", "exit 0"} << 0;
    QTest::newRow("failure code") << QStringLiteral("sh") << QStringList{"-c", "exit 3"} << 3;
    QTest::newRow("missing program")
        << QStringLiteral("/nonexistent/voxlin-tool") << QStringList{} << -1;
    QTest::newRow("crash") << QStringLiteral("sh") << QStringList{"-c", "kill -SEGV $$"} << -1;
}

void TestQtProcessLauncher::runReportsTheExitCode() {
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QtProcessLauncher launcher;
    QCOMPARE(launcher.run(program, arguments), exitCode);
}

void TestQtProcessLauncher::startDetachedStartsTheProgram() {
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("started"));
    QtProcessLauncher launcher;
    // The shell gets the marker path as its $0 and writes into that file. A non-empty file shows
    // the detached child really ran, and the test waits up to 10 s for it.
    QVERIFY(launcher.startDetached(
        QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo ok > \"$0\""), marker}));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(marker).size() > 0, 10000);
    // A program that cannot be started is reported as false straight away.
    QVERIFY(!launcher.startDetached(QStringLiteral("/nonexistent/voxlin-tool"), {}));
}

void TestQtProcessLauncher::terminateEndsTheEventLoopWithTheCode() {
    QtProcessLauncher launcher;
    // With a zero-delay single shot, terminate runs only once exec has started the event loop.
    // exec returning 7 shows that terminate ends the loop with the code it was given.
    QTimer::singleShot(0, this, [&] { launcher.terminate(7); });
    QCOMPARE(QCoreApplication::exec(), 7);
}

QTEST_GUILESS_MAIN(TestQtProcessLauncher)
#include "tst_qtprocesslauncher.moc"
