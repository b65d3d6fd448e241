#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QtEndian>
#include <cmath>

#include "core/AudioRecorder.h"
#include "platform/sim/SimDesktop.h"

namespace {

struct Fixture {
    SimDesktop desktop;
    AudioRecorder recorder{desktop.audio, desktop.paths};

    QStringList temporaryFiles() const {
        return QDir(desktop.paths.temporaryDirectory()).entryList(QDir::Files);
    }
};

// Samples that differ from one to the next, so a dropped or reordered chunk shows.
QByteArray ramp(int first, int count) {
    QByteArray pcm(count * 2, Qt::Uninitialized);
    for (int i = 0; i < count; ++i) {
        qToLittleEndian(static_cast<qint16>((first + i) % 30000 - 15000), pcm.data() + 2 * i);
    }
    return pcm;
}

double amplitudeOf(double decibels) {
    return std::pow(10.0, decibels / 20.0);
}

// The fields of a canonical 44-byte WAV header and what follows it.
struct Wav {
    QByteArray riff, wave, fmt, dataTag;
    quint32 riffSize = 0, fmtSize = 0, sampleRate = 0, byteRate = 0, dataSize = 0;
    quint16 format = 0, channels = 0, blockAlign = 0, bitsPerSample = 0;
    QByteArray samples;
};

Wav readWav(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray all = file.readAll();
    const char* d = all.constData();
    if (all.size() < 44) {
        return {};
    }
    Wav w;
    w.riff = all.mid(0, 4);
    w.riffSize = qFromLittleEndian<quint32>(d + 4);
    w.wave = all.mid(8, 4);
    w.fmt = all.mid(12, 4);
    w.fmtSize = qFromLittleEndian<quint32>(d + 16);
    w.format = qFromLittleEndian<quint16>(d + 20);
    w.channels = qFromLittleEndian<quint16>(d + 22);
    w.sampleRate = qFromLittleEndian<quint32>(d + 24);
    w.byteRate = qFromLittleEndian<quint32>(d + 28);
    w.blockAlign = qFromLittleEndian<quint16>(d + 32);
    w.bitsPerSample = qFromLittleEndian<quint16>(d + 34);
    w.dataTag = all.mid(36, 4);
    w.dataSize = qFromLittleEndian<quint32>(d + 40);
    w.samples = all.mid(44);
    return w;
}

}  // namespace

class AudioRecorderTest : public QObject {
    Q_OBJECT
private slots:
    void writesAValidWavOfEverySampleCaptured_data() {
        QTest::addColumn<QList<int>>("chunks");  // samples per delivery
        QTest::addColumn<int>("atStop");         // samples still in the capture at stop
        QTest::newRow("nothing captured") << QList<int>{} << 0;
        QTest::newRow("one second at once") << QList<int>{16000} << 0;
        QTest::newRow("2.5 s in 1/50 s chunks") << QList<int>(125, 320) << 0;
        QTest::newRow("uneven chunks") << QList<int>{1, 999, 4000, 3} << 0;
        QTest::newRow("tail handed over at stop") << QList<int>{8000} << 2000;
    }
    void writesAValidWavOfEverySampleCaptured() {
        QFETCH(QList<int>, chunks);
        QFETCH(int, atStop);
        Fixture f;
        QCOMPARE(f.recorder.start(), std::nullopt);
        QCOMPARE(f.desktop.audio.sampleRate, 16000);

        QByteArray fed;
        for (int count : chunks) {
            const QByteArray pcm = ramp(fed.size() / 2, count);
            f.desktop.audio.feed(pcm);
            fed += pcm;
        }
        f.desktop.audio.undelivered = ramp(fed.size() / 2, atStop);
        fed += f.desktop.audio.undelivered;

        const auto recording = f.recorder.stop();
        QVERIFY(recording);
        QCOMPARE(recording->duration, fed.size() / 2 / 16000.0);
        const Wav wav = readWav(recording->path);
        QCOMPARE(wav.riff, "RIFF");
        QCOMPARE(wav.riffSize, quint32(36 + fed.size()));
        QCOMPARE(wav.wave, "WAVE");
        QCOMPARE(wav.fmt, "fmt ");
        QCOMPARE(wav.fmtSize, 16u);
        QCOMPARE(wav.format, 1);  // integer PCM
        QCOMPARE(wav.channels, 1);
        QCOMPARE(wav.sampleRate, 16000u);
        QCOMPARE(wav.byteRate, 32000u);
        QCOMPARE(wav.blockAlign, 2);
        QCOMPARE(wav.bitsPerSample, 16);
        QCOMPARE(wav.dataTag, "data");
        QCOMPARE(wav.dataSize, quint32(fed.size()));
        QVERIFY(wav.samples == fed);
    }

    void samplesReachTheFileWhileRecording() {
        Fixture f;
        QCOMPARE(f.recorder.start(), std::nullopt);
        const QString path =
            QDir(f.desktop.paths.temporaryDirectory()).filePath(f.temporaryFiles().value(0));
        for (int i = 0; i < 500; ++i) {  // ten seconds
            f.desktop.audio.feed(ramp(i * 320, 320));
        }
        QCOMPARE(QFileInfo(path).size(), 44 + 10 * 32000);
        QCOMPARE(f.recorder.stop()->path, path);
    }

    void levelMapsTheAveragePower_data() {
        QTest::addColumn<double>("amplitude");  // of a square wave, 1 = full scale
        QTest::addColumn<double>("level");
        QTest::newRow("silence") << 0.0 << 0.0;
        QTest::newRow("-60 dB") << amplitudeOf(-60) << 0.0;
        QTest::newRow("-50 dB") << amplitudeOf(-50) << 0.0;
        QTest::newRow("-25 dB") << amplitudeOf(-25) << 0.5;
        QTest::newRow("-10 dB") << amplitudeOf(-10) << 0.8;
        QTest::newRow("0 dB") << 1.0 << 1.0;
    }
    void levelMapsTheAveragePower() {
        QFETCH(double, amplitude);
        QFETCH(double, level);
        Fixture f;
        QCOMPARE(f.recorder.start(), std::nullopt);
        f.desktop.audio.feedTone(amplitude, 0.5);
        QVERIFY2(std::abs(f.recorder.level() - level) < 1e-3,
                 qPrintable(QString::number(f.recorder.level())));
    }

    void levelFollowsTheMostRecentTwentyFourthOfASecond() {
        Fixture f;
        QCOMPARE(f.recorder.start(), std::nullopt);
        f.desktop.audio.feedTone(1.0, 1);
        f.desktop.audio.feedTone(0, 1.0 / 24);
        QCOMPARE(f.recorder.level(), 0.0f);
        // Half the window loud again: half the power, -3 dB.
        f.desktop.audio.feedTone(1.0, 1.0 / 48);
        QVERIFY(std::abs(f.recorder.level() - (1 - 3.0103 / 50)) < 2e-3);
    }

    void peakComesFromLevelReadingsAndLoudestFromTheMeter() {
        Fixture f;
        QCOMPARE(f.recorder.start(), std::nullopt);
        f.desktop.audio.feedTone(amplitudeOf(-20), 0.5);
        auto recording = f.recorder.stop();
        QCOMPARE(recording->peakLevel, 0.0);  // level was never read
        QVERIFY(std::abs(recording->peakDecibels - -20) < 0.01);

        QCOMPARE(f.recorder.start(), std::nullopt);
        f.desktop.audio.feedTone(amplitudeOf(-10), 0.5);
        f.recorder.level();
        f.desktop.audio.feedTone(amplitudeOf(-40), 0.5);
        f.recorder.level();
        recording = f.recorder.stop();
        QVERIFY(std::abs(recording->peakLevel - 0.8) < 1e-3);
        QVERIFY(std::abs(recording->peakDecibels - -10) < 0.01);

        // A new recording starts from the floor.
        QCOMPARE(f.recorder.start(), std::nullopt);
        recording = f.recorder.stop();
        QCOMPARE(recording->peakLevel, 0.0);
        QCOMPARE(recording->peakDecibels, -160.0);
    }

    void idleRecorderReadsZeroAndStopsWithNothing() {
        Fixture f;
        QCOMPARE(f.recorder.level(), 0.0f);
        QCOMPARE(f.recorder.stop(), std::nullopt);
        QCOMPARE(f.recorder.start(), std::nullopt);
        f.desktop.audio.feedTone(1.0, 0.5);
        QVERIFY(f.recorder.stop());
        QCOMPARE(f.recorder.level(), 0.0f);
        QCOMPARE(f.recorder.stop(), std::nullopt);
    }

    void eachRecordingHasItsOwnFileWhichStopNeverDeletes() {
        Fixture f;
        QCOMPARE(f.recorder.start(), std::nullopt);
        f.desktop.audio.feed(ramp(0, 1600));
        const auto first = f.recorder.stop();
        const Wav firstWav = readWav(first->path);
        QCOMPARE(f.recorder.start(), std::nullopt);
        f.desktop.audio.feed(ramp(7, 3200));
        const auto second = f.recorder.stop();

        QVERIFY(first->path != second->path);
        static const QRegularExpression name(
            "^voxlin-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.wav$");
        for (const QString& path : {first->path, second->path}) {
            const QFileInfo info(path);
            QCOMPARE(info.absolutePath(),
                     QDir(f.desktop.paths.temporaryDirectory()).absolutePath());
            QVERIFY2(name.match(info.fileName()).hasMatch(), qPrintable(info.fileName()));
        }
        QCOMPARE(f.temporaryFiles().size(), 2);
        QVERIFY(readWav(first->path).samples == firstWav.samples);
        QCOMPARE(firstWav.samples.size(), 3200);
        QCOMPARE(readWav(second->path).samples.size(), 6400);
    }

    void refusedStartLeavesTheRecorderIdle_data() {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<bool>("microphone");  // else the file could not be created
        QTest::newRow("capture refused") << "refuse" << true;
        QTest::newRow("no capture device") << "no device" << true;
        QTest::newRow("temporary folder gone") << "no folder" << false;
    }
    void refusedStartLeavesTheRecorderIdle() {
        QFETCH(QString, cause);
        QFETCH(bool, microphone);
        Fixture f;
        f.desktop.audio.refuseStart = cause == "refuse";
        f.desktop.audio.hasDevice = cause != "no device";
        if (cause == "no folder") {
            QVERIFY(QDir(f.desktop.paths.temporaryDirectory()).removeRecursively());
        }

        const auto error = f.recorder.start();
        QVERIFY(error);
        if (microphone) {
            QCOMPARE(*error, Error::voxlin(1, "Could not start the microphone"));
        } else {
            QVERIFY(error->domain != Error::voxlinDomain);
            QVERIFY(!error->description.isEmpty());
        }
        QVERIFY(!f.recorder.isRecording());
        QVERIFY(!f.desktop.audio.isRunning());
        QCOMPARE(f.recorder.level(), 0.0f);
        QCOMPARE(f.recorder.stop(), std::nullopt);
        QCOMPARE(f.temporaryFiles(), QStringList());  // no orphan nobody knows about
    }
};

QTEST_GUILESS_MAIN(AudioRecorderTest)
#include "tst_audiorecorder.moc"
