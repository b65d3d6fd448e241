/*
 * Tests the recorder against a simulated audio input and real files: every sample fed must land in
 * a well-formed 16 kHz mono 16-bit WAV, the header stays valid while recording, the meter maps
 * power onto a 0 to 1 level, and files left behind are repaired on recovery. Helpers build
 * predictable ramps of samples, read the 44-byte header back field by field, and cap the process's
 * file size to act like a full disk. Each test starts from a fresh simulated desktop, whose paths
 * give the recordings folder.
 */
#include <sys/resource.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <csignal>

#include "core/AudioRecorder.h"
#include "platform/sim/SimDesktop.h"

namespace {

struct Fixture {
    SimDesktop desktop;
    // The recorder is built from the desktop's members, so desktop must stay declared first.
    AudioRecorder recorder{desktop.audio, desktop.paths};

    QStringList recordingFiles() const {
        return QDir(AudioRecorder::folder(desktop.paths)).entryList(QDir::Files);
    }
};

// Lets files of this process grow to the given size, like a disk that fills up there.
class FileSizeLimit {
public:
    // Saves the current limits, then lowers only the soft one and keeps the hard one, so the
    // destructor can raise it back.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);  // a failed write, not the end of the process
        rlimit limit{bytes, m_saved.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit is restored before the old handler, so SIGXFSZ stays ignored until no write
        // can pass the cap.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    // Copying would restore the limits twice.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

// Samples that differ from one to the next, so a dropped or reordered chunk shows.
QByteArray ramp(int first, int count) {
    QByteArray pcm(count * 2, Qt::Uninitialized);
    for (int i = 0; i < count; ++i) {
        // Each sample is (first + i) mod 30000 minus 15000, little-endian, so values run from
        // -15000 to 14999 and then wrap; ramp(0, 2) gives -15000 and -14999, and passing the count
        // already fed as first makes chunks continue one ramp.
        qToLittleEndian(static_cast<qint16>((first + i) % 30000 - 15000), pcm.data() + 2 * i);
    }
    return pcm;
}

double amplitudeOf(double decibels) {
    // Turns decibels into linear amplitude: -20 dB gives 0.1 and 0 dB gives 1.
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
    // A file that cannot be opened, or is shorter than the header, gives an empty Wav whose tags
    // and sizes are zero, so the comparisons fail instead of reading past the end.
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray all = file.readAll();
    const char* d = all.constData();
    if (all.size() < 44) {
        return {};
    }
    Wav w;
    // Offsets follow the canonical layout: RIFF at 0 with its size at 4, WAVE at 8, the fmt chunk
    // from 12 to 35, then the data tag at 36 and its size at 40.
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
        // Each row feeds chunks of these sizes and then leaves atStop samples undelivered;
        // QList<int>(125, 320) is 125 chunks of 320, 40000 samples or 2.5 s.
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
            // The ramp continues from the number of samples already fed, so a dropped or reordered
            // chunk breaks the comparison at the end.
            const QByteArray pcm = ramp(fed.size() / 2, count);
            f.desktop.audio.feed(pcm);
            fed += pcm;
        }
        // Samples still inside the capture at stop; stop must collect and write them too.
        f.desktop.audio.undelivered = ramp(fed.size() / 2, atStop);
        fed += f.desktop.audio.undelivered;

        const auto recording = f.recorder.stop();
        QVERIFY(recording);
        // Duration is samples over 16000: the tail row's 10000 samples give 0.625 s.
        QCOMPARE(recording->duration, fed.size() / 2 / 16000.0);
        const Wav wav = readWav(recording->path);
        QCOMPARE(wav.riff, "RIFF");
        // The RIFF size counts the 36 header bytes after the first 8 plus the data: one second at
        // once gives 36 + 32000.
        QCOMPARE(wav.riffSize, quint32(36 + fed.size()));
        QCOMPARE(wav.wave, "WAVE");
        QCOMPARE(wav.fmt, "fmt ");
        QCOMPARE(wav.fmtSize, 16u);
        QCOMPARE(wav.format, 1);  // integer PCM
        QCOMPARE(wav.channels, 1);
        QCOMPARE(wav.sampleRate, 16000u);
        // 16000 samples a second at 2 bytes each.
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
            QDir(AudioRecorder::folder(f.desktop.paths)).filePath(f.recordingFiles().value(0));
        for (int i = 0; i < 525; ++i) {  // ten and a half seconds
            f.desktop.audio.feed(ramp(i * 320, 320));
        }
        // Every byte fed is already on disk: 525 × 320 samples × 2 bytes = 336000 = 21 × 16000,
        // after the 44-byte header.
        QCOMPARE(QFileInfo(path).size(), 44 + 21 * 16000);
        // A crash now leaves a valid file of every whole second, private to the user.
        const Wav wav = readWav(path);
        // The header counts only ten seconds, 320000 bytes; the half second since its last update
        // is not in it yet.
        QCOMPARE(wav.dataSize, 10u * 32000);
        QCOMPARE(wav.riffSize, 36u + 10 * 32000);
        // 0x0777 keeps the user, group and other bits of QFile::Permissions and drops the owner
        // bits, so only read and write for the user may be set.
        QCOMPARE(QFileInfo(path).permissions() & 0x0777, QFile::ReadUser | QFile::WriteUser);
        QCOMPARE(QFileInfo(AudioRecorder::folder(f.desktop.paths)).permissions() & 0x0777,
                 QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
        // Stop returns the same file that was growing.
        QCOMPARE(f.recorder.stop()->path, path);
    }

    void levelMapsTheAveragePower_data() {
        // The expected levels lie on a straight line from -50 dB at 0 to 0 dB at 1, with anything
        // quieter at 0: -25 dB gives 0.5, -10 dB gives 0.8.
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
        // Half a second of a square wave at the row's amplitude.
        f.desktop.audio.feedTone(amplitude, 0.5);
        QVERIFY2(std::abs(f.recorder.level() - level) < 1e-3,
                 qPrintable(QString::number(f.recorder.level())));
    }

    void levelFollowsTheMostRecentTwentyFourthOfASecond() {
        Fixture f;
        QCOMPARE(f.recorder.start(), std::nullopt);
        f.desktop.audio.feedTone(1.0, 1);
        f.desktop.audio.feedTone(0, 1.0 / 24);
        // After a loud second, exactly 1/24 s of silence reads 0, so nothing older than that
        // window counts.
        QCOMPARE(f.recorder.level(), 0.0f);
        // Half the window loud again: half the power, -3 dB.
        f.desktop.audio.feedTone(1.0, 1.0 / 48);
        // On the 50 dB line, -3.0103 dB is 1 − 3.0103/50 ≈ 0.940; the tolerance covers rounding.
        QVERIFY(std::abs(f.recorder.level() - (1 - 3.0103 / 50)) < 2e-3);
    }

    void peakComesFromLevelReadingsAndLoudestFromTheMeter() {
        Fixture f;
        QCOMPARE(f.recorder.start(), std::nullopt);
        f.desktop.audio.feedTone(amplitudeOf(-20), 0.5);
        auto recording = f.recorder.stop();
        QCOMPARE(recording->peakLevel, 0.0);  // level was never read
        // peakDecibels comes from the meter itself, so it is -20 even though level() was never
        // called.
        QVERIFY(std::abs(recording->peakDecibels - -20) < 0.01);

        QCOMPARE(f.recorder.start(), std::nullopt);
        f.desktop.audio.feedTone(amplitudeOf(-10), 0.5);
        f.recorder.level();
        f.desktop.audio.feedTone(amplitudeOf(-40), 0.5);
        // level() is read after each half second, so the peak level is the louder reading, 0.8 for
        // -10 dB, and the later -40 dB reading does not lower it.
        f.recorder.level();
        recording = f.recorder.stop();
        QVERIFY(std::abs(recording->peakLevel - 0.8) < 1e-3);
        QVERIFY(std::abs(recording->peakDecibels - -10) < 0.01);

        // A new recording starts from the floor.
        QCOMPARE(f.recorder.start(), std::nullopt);
        // A recording with no samples reports -160 dB and a peak level of 0.
        recording = f.recorder.stop();
        QCOMPARE(recording->peakLevel, 0.0);
        QCOMPARE(recording->peakDecibels, -160.0);
    }

    void idleRecorderReadsZeroAndStopsWithNothing() {
        Fixture f;
        // Before any start, the level is 0 and stop returns nothing.
        QCOMPARE(f.recorder.level(), 0.0f);
        QCOMPARE(f.recorder.stop(), std::nullopt);
        QCOMPARE(f.recorder.start(), std::nullopt);
        f.desktop.audio.feedTone(1.0, 0.5);
        QVERIFY(f.recorder.stop());
        // After a stop the recorder is idle again: the level is back to 0 and a second stop yields
        // nothing.
        QCOMPARE(f.recorder.level(), 0.0f);
        QCOMPARE(f.recorder.stop(), std::nullopt);
    }

    void eachRecordingHasItsOwnFileWhichStopNeverDeletes() {
        Fixture f;
        QCOMPARE(f.recorder.start(), std::nullopt);
        // 1600 samples: 3200 bytes, a tenth of a second.
        f.desktop.audio.feed(ramp(0, 1600));
        const auto first = f.recorder.stop();
        const Wav firstWav = readWav(first->path);
        QCOMPARE(f.recorder.start(), std::nullopt);
        f.desktop.audio.feed(ramp(7, 3200));
        const auto second = f.recorder.stop();

        QVERIFY(first->path != second->path);
        // The file name is a fixed prefix and a lowercase UUID in 8-4-4-4-12 form, ending in .wav.
        static const QRegularExpression name(
            "^voxlin-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.wav$");
        for (const QString& path : {first->path, second->path}) {
            const QFileInfo info(path);
            QCOMPARE(info.absolutePath(),
                     QDir(AudioRecorder::folder(f.desktop.paths)).absolutePath());
            QVERIFY2(name.match(info.fileName()).hasMatch(), qPrintable(info.fileName()));
        }
        QCOMPARE(f.recordingFiles().size(), 2);
        // The second recording leaves the first file unchanged.
        QVERIFY(readWav(first->path).samples == firstWav.samples);
        QCOMPARE(firstWav.samples.size(), 3200);
        QCOMPARE(readWav(second->path).samples.size(), 6400);
    }

    void recordingsLeftBehindAreRecoveredWithAllTheirAudio_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("samples");  // -1: deleted
        // A header claiming no data with 24800 samples after it keeps them all; one claiming 32000
        // bytes before 40000 bytes of samples is sized to what is there; a stray odd byte is
        // dropped; a header with no samples, a cut header or a non-WAV file is deleted.
        const QByteArray unsized = WavWriter::header(16000, 0);
        QTest::newRow("header still says nothing") << unsized + ramp(0, 24800) << 24800;
        QTest::newRow("sized at the last second")
            << WavWriter::header(16000, 32000) + ramp(0, 20000) << 20000;
        QTest::newRow("cut inside a sample") << unsized + ramp(0, 100) + "x" << 100;
        QTest::newRow("header only") << unsized << -1;
        QTest::newRow("cut inside the header") << unsized.left(20) << -1;
        QTest::newRow("not a recording") << QByteArray("hello") << -1;
    }
    void recordingsLeftBehindAreRecoveredWithAllTheirAudio() {
        QFETCH(QByteArray, contents);
        QFETCH(int, samples);
        // Recovery is static and needs only the desktop's paths.
        SimDesktop desktop;
        const QString folder = AudioRecorder::folder(desktop.paths);
        QVERIFY(QDir().mkpath(folder));
        // The name has the recorder's prefix and suffix but no UUID, and is still recovered.
        const QString path = folder + "/voxlin-left.wav";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();

        const QStringList recovered = AudioRecorder::recoverOrphans(desktop.paths);
        if (samples < 0) {
            QCOMPARE(recovered, QStringList());
            QVERIFY(!QFile::exists(path));
            return;
        }
        QCOMPARE(recovered, QStringList{path});
        const Wav wav = readWav(path);
        // The header is rewritten to what was kept: 24800 samples give a data size of 49600 and a
        // RIFF size of 49636.
        QCOMPARE(wav.dataSize, quint32(2 * samples));
        QCOMPARE(wav.riffSize, quint32(36 + 2 * samples));
        QVERIFY(wav.samples == ramp(0, samples));
    }

    void aFullDiskEndsTheFileButKeepsWhatItTook() {
        Fixture f;
        // Records each writeFailed emission; exactly one is expected however many later writes
        // fail.
        QSignalSpy failed(&f.recorder, &AudioRecorder::writeFailed);
        QCOMPARE(f.recorder.start(), std::nullopt);
        const QString path =
            QDir(AudioRecorder::folder(f.desktop.paths)).filePath(f.recordingFiles().value(0));
        {
            // The file may grow to 0.75 s of audio and half a sample, as on a full disk.
            const FileSizeLimit limit(44 + 24001);
            for (int i = 0; i < 50; ++i) {  // one second
                f.desktop.audio.feed(ramp(i * 320, 320));
            }
        }
        // One failure signal with a non-empty message, though the later chunks fail too.
        QCOMPARE(failed.size(), 1);
        QVERIFY(!failed.first().first().toString().isEmpty());
        QVERIFY(f.recorder.isRecording());  // the controller decides when it ends
        const auto recording = f.recorder.stop();
        QCOMPARE(recording->path, path);
        // Only the 12000 whole samples count: 0.75 s, without the half sample on disk.
        QCOMPARE(recording->duration, 0.75);
        const Wav wav = readWav(path);
        QCOMPARE(wav.dataSize, 24000u);
        // The file holds exactly the first 12000 ramp samples.
        QVERIFY(wav.samples == ramp(0, 12000));
    }

    void refusedStartLeavesTheRecorderIdle_data() {
        // Three ways start can fail: capture refused, no input device, or a file sitting where the
        // state folder should be.
        QTest::addColumn<QString>("cause");
        QTest::addColumn<bool>("microphone");  // else the file could not be created
        QTest::newRow("capture refused") << "refuse" << true;
        QTest::newRow("no capture device") << "no device" << true;
        QTest::newRow("state folder unusable") << "no folder" << false;
    }
    void refusedStartLeavesTheRecorderIdle() {
        QFETCH(QString, cause);
        QFETCH(bool, microphone);
        Fixture f;
        f.desktop.audio.refuseStart = cause == "refuse";
        f.desktop.audio.hasDevice = cause != "no device";
        if (cause == "no folder") {
            // A file where the folder should be: creating the recording fails, even for root.
            QVERIFY(QDir(f.desktop.paths.stateHome()).removeRecursively());
            QFile blocker(f.desktop.paths.stateHome());
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }

        const auto error = f.recorder.start();
        QVERIFY(error);
        if (microphone) {
            // A microphone failure gives the recorder's own domain error with code 1; a file
            // failure comes from another domain with its own description.
            QCOMPARE(*error, Error::voxlin(1, "Could not start the microphone"));
        } else {
            QVERIFY(error->domain != Error::voxlinDomain);
            QVERIFY(!error->description.isEmpty());
        }
        QVERIFY(!f.recorder.isRecording());
        // The audio input is left stopped too, not just the recorder.
        QVERIFY(!f.desktop.audio.isRunning());
        QCOMPARE(f.recorder.level(), 0.0f);
        QCOMPARE(f.recorder.stop(), std::nullopt);
        QCOMPARE(f.recordingFiles(), QStringList());  // no orphan nobody knows about
    }
};

QTEST_GUILESS_MAIN(AudioRecorderTest)
#include "tst_audiorecorder.moc"
