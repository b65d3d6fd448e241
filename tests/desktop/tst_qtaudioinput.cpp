// Capture from the session's virtual microphone, which the test feeds through the sound
// server; and a clean refusal when no sound server answers.
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cmath>

#include "DesktopApps.h"
#include "platform/QtClock.h"
#include "platform/linux/QtAudioInput.h"

namespace {

// What a capture received, and how loud it got.
struct Captured {
    QByteArray pcm;
    int chunks = 0;
    bool oddChunk = false;
    double peak() const {
        int loudest = 0;
        for (qsizetype i = 0; i + 1 < pcm.size(); i += 2) {
            loudest = std::max(loudest, std::abs(int(qFromLittleEndian<qint16>(pcm.data() + i))));
        }
        return loudest / 32768.0;
    }
    double seconds() const { return pcm.size() / 2 / 16000.0; }
    /// The pitch of the loud 20 ms windows, from their zero crossings, read at 16 kHz: a tone
    /// comes out at its own pitch only when the samples really are 16 kHz. Windows rather
    /// than the whole span, so that a gap a busy sound server leaves does not count.
    double loudPitch() const {
        constexpr qsizetype window = 320;
        const qsizetype count = pcm.size() / 2;
        int crossings = 0;
        int windows = 0;
        for (qsizetype start = 0; start + window <= count; start += window) {
            int loudest = 0;
            int crossed = 0;
            qint16 previous = qFromLittleEndian<qint16>(pcm.data() + 2 * start);
            for (qsizetype i = start; i < start + window; ++i) {
                const qint16 sample = qFromLittleEndian<qint16>(pcm.data() + 2 * i);
                loudest = std::max(loudest, std::abs(int(sample)));
                crossed += (sample < 0) != (previous < 0);
                previous = sample;
            }
            if (loudest > 4000) {
                crossings += crossed;
                ++windows;
            }
        }
        return windows ? crossings / 2.0 / (windows * window / 16000.0) : 0;
    }
};

}  // namespace

class TestQtAudioInput : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void capturesWhatTheMicrophoneHears_data();
    void capturesWhatTheMicrophoneHears();
    void choosesTheSourceById_data();
    void choosesTheSourceById();
    void startFailsWithoutSoundServer();

private:
    QString makeSound(const QString& kind);

    QtClock m_clock;
    QTemporaryDir m_dir;
};

void TestQtAudioInput::initTestCase() {
    QVERIFY2(!qEnvironmentVariable("VMIC_SINK").isEmpty(),
             "no virtual microphone: run inside tests/desktop/session.sh");
    QVERIFY(m_dir.isValid());
}

QString TestQtAudioInput::makeSound(const QString& kind) {
    const QString path = m_dir.filePath(kind + QStringLiteral(".wav"));
    if (kind == QLatin1String("speech")) {
        DesktopApps::run(
            QStringLiteral("espeak-ng"),
            {QStringLiteral("-w"), path, QStringLiteral("hello world, this is a dictation test")});
    } else {
        DesktopApps::run(QStringLiteral("sox"),
                         {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                          QStringLiteral("-c"), QStringLiteral("1"), path, QStringLiteral("synth"),
                          QStringLiteral("2"), QStringLiteral("sine"), QStringLiteral("440"),
                          QStringLiteral("vol"), QStringLiteral("0.5")});
    }
    return QFileInfo::exists(path) ? path : QString();
}

void TestQtAudioInput::capturesWhatTheMicrophoneHears_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("minimumPeak");
    // The server's mixing may halve the level on its way to the virtual microphone; silence
    // reads 0 and a meter floor of -50 dB is about 0.003.
    QTest::newRow("tone") << QStringLiteral("tone") << 0.1;
    QTest::newRow("speech") << QStringLiteral("speech") << 0.1;
}

void TestQtAudioInput::capturesWhatTheMicrophoneHears() {
    QFETCH(QString, kind);
    QFETCH(double, minimumPeak);
    const QString sound = makeSound(kind);
    QVERIFY(!sound.isEmpty());

    QtAudioInput input(m_clock);
    QCOMPARE(input.authorization(), AudioInput::Authorization::Authorized);
    QVERIFY(input.hasDefaultDevice());
    Captured captured;
    QString error;
    QElapsedTimer wall;
    wall.start();
    QVERIFY2(input.start(
                 16000,
                 [&](const QByteArray& pcm) {
                     ++captured.chunks;
                     captured.oddChunk = captured.oddChunk || pcm.size() % 2 != 0;
                     captured.pcm += pcm;
                 },
                 &error),
             qPrintable(error));
    QVERIFY(input.isRunning());

    QProcess player;
    player.start(QStringLiteral("paplay"),
                 {QStringLiteral("-d"), qEnvironmentVariable("VMIC_SINK"), sound});
    QVERIFY(player.waitForStarted(5000));
    QTRY_VERIFY2_WITH_TIMEOUT(captured.peak() >= minimumPeak,
                              qPrintable(QStringLiteral("peak %1 after %2 s of samples")
                                             .arg(captured.peak())
                                             .arg(captured.seconds())),
                              15000);
    QVERIFY(player.waitForFinished(15000));
    // Let the capture run on a while so that the rate can be checked over some seconds.
    QTRY_VERIFY_WITH_TIMEOUT(wall.elapsed() >= 3000 && captured.seconds() >= 2.0, 15000);
    input.stop();
    const double elapsed = wall.elapsed() / 1000.0;
    QVERIFY(!input.isRunning());

    const int chunks = captured.chunks;
    QVERIFY(!captured.oddChunk);
    // 16 kHz mono: never more samples than the time that passed (a busy sound server may
    // deliver fewer, so no lower bound on time), and the 440 Hz tone reads as 440 Hz.
    QVERIFY2(
        captured.seconds() < elapsed + 0.1,
        qPrintable(QStringLiteral("%1 s of samples in %2 s").arg(captured.seconds()).arg(elapsed)));
    if (kind == QLatin1String("tone")) {
        QVERIFY2(std::abs(captured.loudPitch() - 440) < 440 * 0.05,
                 qPrintable(QStringLiteral("the tone reads as %1 Hz").arg(captured.loudPitch())));
    }
    // Nothing arrives after stop.
    QTest::qWait(200);
    QCOMPARE(captured.chunks, chunks);
}

void TestQtAudioInput::choosesTheSourceById_data() {
    QTest::addColumn<QByteArray>("preferred");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("the virtual microphone") << QByteArray("vmic") << QByteArray("vmic");
    QTest::newRow("unknown id: the default") << QByteArray("no-such-source") << QByteArray("vmic");
    QTest::newRow("none: the default") << QByteArray() << QByteArray("vmic");
}

void TestQtAudioInput::choosesTheSourceById() {
    QFETCH(QByteArray, preferred);
    QFETCH(QByteArray, expected);
    QtAudioInput input(m_clock);
    input.setPreferredDevice(preferred);
    QString error;
    QVERIFY2(input.start(
                 16000, [](const QByteArray&) {}, &error),
             qPrintable(error));
    QCOMPARE(input.activeDevice(), expected);
    // A second start while running is refused; after stop it works again.
    QVERIFY(!input.start(
        16000, [](const QByteArray&) {}, &error));
    input.stop();
    QVERIFY(input.activeDevice().isEmpty());
    QVERIFY(input.start(
        16000, [](const QByteArray&) {}, &error));
    input.stop();
}

void TestQtAudioInput::startFailsWithoutSoundServer() {
    // Qt connects to the sound server once per process: ask a child that has none.
    QProcess child;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VOXLIN_TEST_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("PULSE_SERVER"), m_dir.filePath(QStringLiteral("no-server")));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(30000));
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             child.readAll().constData());
}

// The child's side: no sound server, so no source and a clean refusal. 0 when all holds.
int childWithoutSoundServer() {
    QtClock clock;
    QtAudioInput input(clock);
    QString error;
    bool called = false;
    QElapsedTimer elapsed;
    elapsed.start();
    const bool started = input.start(
        16000, [&](const QByteArray&) { called = true; }, &error);
    const qint64 took = elapsed.elapsed();
    input.stop();
    QStringList failures;
    if (input.authorization() != AudioInput::Authorization::Authorized) {
        failures << QStringLiteral("not authorised");
    }
    if (input.hasDefaultDevice()) {
        failures << QStringLiteral("a default source without a server");
    }
    if (started || error.isEmpty() || input.isRunning() || called) {
        failures << QStringLiteral("started, or failed without a reason");
    }
    if (took > 2000) {
        failures << QStringLiteral("refusing took %1 ms").arg(took);
    }
    if (!failures.isEmpty()) {
        qWarning().noquote() << failures.join(QStringLiteral("; "));
    }
    return failures.isEmpty() ? 0 : 1;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("VOXLIN_TEST_CHILD")) {
        return childWithoutSoundServer();
    }
    TestQtAudioInput test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qtaudioinput.moc"
