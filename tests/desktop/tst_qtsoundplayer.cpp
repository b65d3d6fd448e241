// The shipped sounds: short, audible, and played through the sound server at the volume
// asked for, as recorded from the speakers' monitor.
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QtEndian>

#include "DesktopApps.h"
#include "platform/linux/QtSoundPlayer.h"

namespace {

struct Wave {
    int channels = 0;
    int bits = 0;
    double seconds = 0;
    double peak = 0;
    double audibleSeconds = 0;  // from the first to the last sample above the threshold
};

constexpr double audibleThreshold = 0.01;

struct Heard {
    double peak = -1;  // -1 when nothing was heard
    double seconds = 0;
};

// Reads a PCM WAV file's format and loudest sample.
std::optional<Wave> readWave(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray data = file.readAll();
    if (!data.startsWith("RIFF") || data.mid(8, 4) != "WAVE") {
        return std::nullopt;
    }
    Wave wave;
    int rate = 0;
    for (qsizetype at = 12; at + 8 <= data.size();) {
        const QByteArray id = data.mid(at, 4);
        const auto size = qFromLittleEndian<quint32>(data.constData() + at + 4);
        const char* body = data.constData() + at + 8;
        if (id == "fmt ") {
            wave.channels = qFromLittleEndian<quint16>(body + 2);
            rate = static_cast<int>(qFromLittleEndian<quint32>(body + 4));
            wave.bits = qFromLittleEndian<quint16>(body + 14);
        } else if (id == "data" && wave.bits == 16 && wave.channels > 0 && rate > 0) {
            int loudest = 0;
            qint64 first = -1;
            qint64 last = -1;
            for (quint32 i = 0; i + 1 < size && at + 8 + i + 1 < data.size(); i += 2) {
                const int sample = std::abs(int(qFromLittleEndian<qint16>(body + i)));
                loudest = std::max(loudest, sample);
                if (sample / 32768.0 > audibleThreshold) {
                    first = first < 0 ? i : first;
                    last = i;
                }
            }
            wave.peak = loudest / 32768.0;
            wave.audibleSeconds = double(last - first) / 2 / wave.channels / rate;
            wave.seconds = double(size) / 2 / wave.channels / rate;
        }
        at += 8 + size + (size % 2);
    }
    return wave;
}

// Records the speakers' monitor while a sound plays: the loudest sample heard, and for how
// long it was audible.
Heard heard(QtSoundPlayer& player, const QString& name, double volume) {
    QProcess recorder;
    recorder.start(QStringLiteral("parec"),
                   {QStringLiteral("-d"), QStringLiteral("speakers.monitor"),
                    QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                    QStringLiteral("--rate=48000"), QStringLiteral("--channels=1")});
    if (!recorder.waitForStarted(5000)) {
        return {};
    }
    QByteArray pcm;
    // Start playing once the recorder delivers, so the sound is not missed.
    if (!QTest::qWaitFor([&] { return (pcm += recorder.readAllStandardOutput()).size() > 0; },
                         10000)) {
        return {};
    }
    player.play(name, volume);
    // Collect from the first audible sample until half a second of audio followed it: the
    // sounds are shorter than that.
    double peak = 0;
    qsizetype afterOnset = -1;
    qsizetype lastAudible = 0;
    const bool any = QTest::qWaitFor(
        [&] {
            pcm += recorder.readAllStandardOutput();
            for (qsizetype i = 0; i + 1 < pcm.size(); i += 2) {
                const double sample =
                    std::abs(qFromLittleEndian<qint16>(pcm.constData() + i)) / 32768.0;
                if (afterOnset < 0 && sample > audibleThreshold) {
                    afterOnset = 0;
                }
                if (afterOnset >= 0) {
                    ++afterOnset;
                    peak = std::max(peak, sample);
                    lastAudible = sample > audibleThreshold ? afterOnset : lastAudible;
                }
            }
            pcm.remove(0, pcm.size() - pcm.size() % 2);
            return afterOnset >= 24000;
        },
        15000);
    recorder.kill();
    recorder.waitForFinished(5000);
    // The monitor is recorded as 48 kHz mono.
    return any ? Heard{peak, double(lastAudible) / 48000} : Heard{};
}

}  // namespace

class TestQtSoundPlayer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void soundsAreShortAndAudible_data();
    void soundsAreShortAndAudible();
    void playsAtTheVolumeAsked_data();
    void playsAtTheVolumeAsked();

private:
    QProcess m_keepAlive;
};

void TestQtSoundPlayer::initTestCase() {
    // WORKAROUND: the speakers' null sink hands its monitor audio in late bursts while
    // nothing plays; a steady stream of silence and a suspend/resume keep it prompt.
    m_keepAlive.start(
        QStringLiteral("pacat"),
        {QStringLiteral("--playback"), QStringLiteral("-d"), QStringLiteral("speakers"),
         QStringLiteral("--latency-msec=20"), QStringLiteral("--format=s16le"),
         QStringLiteral("--rate=48000"), QStringLiteral("--channels=1"), QStringLiteral("--raw"),
         QStringLiteral("/dev/zero")});
    QVERIFY2(m_keepAlive.waitForStarted(5000),
             "no sound server: run inside tests/desktop/session.sh");
    for (const char* state : {"1", "0"}) {
        QVERIFY(DesktopApps::run(QStringLiteral("pactl"),
                                 {QStringLiteral("suspend-sink"), QStringLiteral("speakers"),
                                  QString::fromLatin1(state)}));
    }
}

void TestQtSoundPlayer::cleanupTestCase() {
    m_keepAlive.kill();
    m_keepAlive.waitForFinished(5000);
}

void TestQtSoundPlayer::soundsAreShortAndAudible_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("Tink") << QStringLiteral("Tink");
    QTest::newRow("Pop") << QStringLiteral("Pop");
}

void TestQtSoundPlayer::soundsAreShortAndAudible() {
    QFETCH(QString, name);
    const auto wave = readWave(QtSoundPlayer::resourcePath(name));
    QVERIFY(wave);
    QCOMPARE(wave->bits, 16);
    QVERIFY(wave->seconds > 0.03 && wave->seconds < 0.5);
    QVERIFY(wave->peak > 0.3);
}

void TestQtSoundPlayer::playsAtTheVolumeAsked_data() {
    soundsAreShortAndAudible_data();
}

void TestQtSoundPlayer::playsAtTheVolumeAsked() {
    QFETCH(QString, name);
    QtSoundPlayer player;
    QVERIFY(player.hasSound(name));
    const auto wave = readWave(QtSoundPlayer::resourcePath(name));
    QVERIFY(wave);
    const Heard loud = heard(player, name, 1.0);
    const Heard soft = heard(player, name, 0.3);
    const double full = loud.peak;
    const double quiet = soft.peak;
    QVERIFY2(full > 0.1, qPrintable(QString::number(full)));
    // Played to the end, not cut off once the samples are handed over.
    for (const Heard& played : {loud, soft}) {
        QVERIFY2(played.seconds > 0.8 * wave->audibleSeconds,
                 qPrintable(
                     QStringLiteral("%1 s of %2 s").arg(played.seconds).arg(wave->audibleSeconds)));
    }
    QVERIFY2(quiet / full > 0.2 && quiet / full < 0.4,
             qPrintable(QStringLiteral("%1 at 0.3 against %2 at 1.0").arg(quiet).arg(full)));
    // An unknown name plays nothing and does no harm.
    player.play(QStringLiteral("Basso"), 0.3);
}

QTEST_GUILESS_MAIN(TestQtSoundPlayer)
#include "tst_qtsoundplayer.moc"
