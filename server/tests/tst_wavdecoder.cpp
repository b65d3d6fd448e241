// The recordings the service accepts, and what the engines receive from them.
#include <QTest>
#include <QtEndian>

#include "RecordingLimit.h"
#include "TestWav.h"
#include "api/WavDecoder.h"

namespace {

// The file with a chunk of odd size ("LIST", padded) between the format and the samples.
QByteArray withOddChunk(const QByteArray& wav) {
    QByteArray chunk("LIST");
    char size[4];
    qToLittleEndian<quint32>(3, size);
    chunk.append(size, 4);
    chunk.append("abc");
    chunk.append('\0');
    return wav.left(36) + chunk + wav.mid(36);
}

// The PCM file rewritten as WAVE_FORMAT_EXTENSIBLE with the PCM sub-format.
QByteArray extensible(const QByteArray& wav) {
    QByteArray format = wav.mid(20, 16);
    qToLittleEndian<quint16>(0xFFFE, format.data());
    QByteArray extension(24, '\0');
    qToLittleEndian<quint16>(22, extension.data());
    qToLittleEndian<quint16>(1, extension.data() + 8);
    QByteArray fmt("fmt ");
    char size[4];
    qToLittleEndian<quint32>(40, size);
    fmt.append(size, 4);
    return wav.left(12) + fmt + format + extension + wav.mid(36);
}

}  // namespace

class TstWavDecoder : public QObject {
    Q_OBJECT

private slots:
    void acceptsDictationRecordings_data();
    void acceptsDictationRecordings();
    void refusesRecordingsWithoutSamples_data();
    void refusesRecordingsWithoutSamples();
    void convertsOnlyAsMuchAsTheApplicationRecords();
};

void TstWavDecoder::acceptsDictationRecordings_data() {
    QTest::addColumn<QByteArray>("wav");
    QTest::addColumn<int>("samples");

    QTest::newRow("16 kHz as it is") << TestWav::make(16000, 1, 16, 16000) << 16000;
    QTest::newRow("8 kHz raised to 16 kHz") << TestWav::make(8000, 1, 16, 8000) << 16000;
    QTest::newRow("48 kHz lowered to 16 kHz") << TestWav::make(48000, 1, 16, 48000) << 16000;
    QTest::newRow("an odd chunk before the samples")
        << withOddChunk(TestWav::make(16000, 1, 16, 1600)) << 1600;
    QTest::newRow("extensible PCM") << extensible(TestWav::make(16000, 1, 16, 1600)) << 1600;
}

void TstWavDecoder::acceptsDictationRecordings() {
    QFETCH(QByteArray, wav);
    QFETCH(int, samples);
    const WavDecoder::Outcome outcome = WavDecoder::decode(wav, 60);
    QVERIFY2(outcome.clip, qPrintable(outcome.error));
    QCOMPARE(outcome.clip->sampleRate, 16000);
    QVERIFY(qAbs(outcome.clip->samples.size() - samples) <= 1);
    // A tone stays a tone: the middle of the clip is not silent.
    qint16 peak = 0;
    for (qsizetype i = outcome.clip->samples.size() / 4; i < outcome.clip->samples.size() / 2;
         ++i) {
        peak = qMax(peak, qint16(qAbs(outcome.clip->samples[i])));
    }
    QVERIFY(peak > 8000);
}

void TstWavDecoder::refusesRecordingsWithoutSamples_data() {
    QTest::addColumn<QByteArray>("wav");

    QTest::newRow("no samples") << TestWav::make(16000, 1, 16, 0);
    // One sample above 16 kHz is less than one at 16 kHz.
    QTest::newRow("one sample at 16415 Hz") << TestWav::make(16415, 1, 16, 1);
    QTest::newRow("one sample at 48 kHz") << TestWav::make(48000, 1, 16, 1);
}

void TstWavDecoder::refusesRecordingsWithoutSamples() {
    QFETCH(QByteArray, wav);
    const WavDecoder::Outcome outcome = WavDecoder::decode(wav, 60);
    QVERIFY(!outcome.clip);
    QVERIFY2(outcome.error.contains(QStringLiteral("empty")), qPrintable(outcome.error));
}

// Read leaves the conversion to the engine; the longest one it lets through is as long as
// the application records, whatever the service's own limit.
void TstWavDecoder::convertsOnlyAsMuchAsTheApplicationRecords() {
    const int seconds = maxRecordingSeconds + 1;
    const WavDecoder::Outcome atItsRate =
        WavDecoder::read(TestWav::make(16000, 1, 16, 16000 * seconds), 3600);
    QVERIFY2(atItsRate.clip, qPrintable(atItsRate.error));
    const WavDecoder::Outcome odd = WavDecoder::read(TestWav::make(8001, 1, 16, 8001 * 10), 3600);
    QVERIFY2(odd.clip, qPrintable(odd.error));
    QCOMPARE(odd.clip->sampleRate, 8001);
    QCOMPARE(odd.clip->samples.size(), 8001 * 10);

    const WavDecoder::Outcome tooLong =
        WavDecoder::read(TestWav::make(8001, 1, 16, 8001 * seconds), 3600);
    QVERIFY(!tooLong.clip);
    QCOMPARE(tooLong.error, QStringLiteral("The recording is too long to convert from 8001 Hz (at "
                                           "most 300 seconds); record at 16000 Hz."));
}

QTEST_GUILESS_MAIN(TstWavDecoder)
#include "tst_wavdecoder.moc"
