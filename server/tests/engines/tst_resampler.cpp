#include <QTest>
#include <cmath>
#include <numbers>

#include "Resampler.h"

namespace {

AudioClip tone(int rate, double frequency, double seconds, double amplitude = 10000) {
    AudioClip clip;
    clip.sampleRate = rate;
    clip.samples.resize(qsizetype(rate * seconds));
    for (qsizetype i = 0; i < clip.samples.size(); ++i) {
        clip.samples[i] =
            qint16(std::lround(amplitude * std::sin(2 * std::numbers::pi * frequency * i / rate)));
    }
    return clip;
}

// Amplitude of the component at frequency, from the middle half of the clip (the edges see
// the filter run out of input).
double amplitudeAt(const AudioClip& clip, double frequency) {
    const qsizetype from = clip.samples.size() / 4;
    const qsizetype to = 3 * clip.samples.size() / 4;
    double re = 0;
    double im = 0;
    for (qsizetype i = from; i < to; ++i) {
        const double phase = 2 * std::numbers::pi * frequency * i / clip.sampleRate;
        re += clip.samples.at(i) * std::cos(phase);
        im += clip.samples.at(i) * std::sin(phase);
    }
    return 2 * std::hypot(re, im) / double(to - from);
}

double rms(const AudioClip& clip) {
    double sum = 0;
    for (const qint16 sample : clip.samples) {
        sum += double(sample) * sample;
    }
    return std::sqrt(sum / clip.samples.size());
}

}  // namespace

class TestResampler : public QObject {
    Q_OBJECT

private slots:
    void keepsTonesBelowTheCutOff_data() {
        QTest::addColumn<int>("rate");
        QTest::addColumn<double>("frequency");
        QTest::newRow("48 kHz") << 48000 << 1000.0;
        QTest::newRow("44.1 kHz") << 44100 << 1000.0;
        QTest::newRow("22.05 kHz") << 22050 << 3000.0;
        QTest::newRow("8 kHz up") << 8000 << 1000.0;
        QTest::newRow("8 kHz up, near its limit") << 8000 << 3500.0;
        // Rates whose ratio to 16 kHz has thousands of phases.
        QTest::newRow("44101 Hz") << 44101 << 1000.0;
        QTest::newRow("47999 Hz, near the cut-off") << 47999 << 7000.0;
        QTest::newRow("8001 Hz up") << 8001 << 3000.0;
    }

    void keepsTonesBelowTheCutOff() {
        QFETCH(int, rate);
        QFETCH(double, frequency);
        const AudioClip in = tone(rate, frequency, 1.0);
        Resampler::Work work;
        const AudioClip out = Resampler::resample(in, 16000, &work);
        QCOMPARE(out.sampleRate, 16000);
        QVERIFY(qAbs(out.samples.size() - 16000) <= 1);
        // The work: a table of weights whatever the rates, and a few hundred multiply-adds
        // per output sample at most (2 per tap).
        QVERIFY2(work.weights <= 4097 * 97, qPrintable(QString::number(work.weights)));
        QVERIFY2(work.multiplyAdds <= 2 * 97 * out.samples.size(),
                 qPrintable(QString::number(work.multiplyAdds)));
        const double amplitude = amplitudeAt(out, frequency);
        QVERIFY2(qAbs(amplitude - 10000) < 300, qPrintable(QString::number(amplitude)));
        // All the energy is in that tone: nothing folded back elsewhere.
        QVERIFY(qAbs(rms(out) - amplitude / std::sqrt(2.0)) < 150);
    }

    // A 12 kHz tone has no place below 8 kHz; without the filter it would fold back to 4 kHz
    // at full strength.
    void removesWhatWouldFoldBack() {
        const AudioClip out = Resampler::resample(tone(48000, 12000, 1.0));
        QVERIFY2(amplitudeAt(out, 4000) < 100, qPrintable(QString::number(amplitudeAt(out, 4000))));
        QVERIFY(rms(out) < 200);
    }

    void leavesOtherClipsAlone_data() {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("samples");
        QTest::newRow("already 16 kHz") << 16000 << 1600;
        QTest::newRow("empty") << 48000 << 0;
        QTest::newRow("no rate") << 0 << 100;
    }

    void leavesOtherClipsAlone() {
        QFETCH(int, rate);
        QFETCH(int, samples);
        AudioClip in = tone(16000, 440, samples / 16000.0);
        in.sampleRate = rate;
        const AudioClip out = Resampler::resample(in);
        QCOMPARE(out.sampleRate, rate);
        QCOMPARE(out.samples, in.samples);
    }

    // The filter overshoots a full-scale tone a little; the samples clip instead of wrapping
    // round to the other sign.
    void fullScaleClipsInsteadOfWrapping() {
        const AudioClip out = Resampler::resample(tone(48000, 1000, 0.2, 32767));
        // A 1 kHz tone at 16 kHz moves at most 2π/16 of full scale from sample to sample.
        for (qsizetype i = 1; i < out.samples.size(); ++i) {
            QVERIFY(qAbs(int(out.samples.at(i)) - out.samples.at(i - 1)) < 15000);
        }
        QVERIFY(amplitudeAt(out, 1000) > 32000);
    }
};

QTEST_GUILESS_MAIN(TestResampler)
#include "tst_resampler.moc"
