// Prints the offline recogniser's word error rate and real-time factor (decoding time over
// audio time, one decoder on one core) on two sets of speech: flite's "slt" voice reading the
// dictation sentences, and the LibriVox clips of pocketsphinx-testdata. With the clean-up rules
// applied to the transcripts it also prints the error rate against the written sentences.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>

#include "DictationCleaner.h"
#include "PocketsphinxEngine.h"
#include "WavReader.h"
#include "WordErrorRate.h"

namespace {

struct Utterance {
    QString name;
    QString reference;  // what was said
    QString written;    // how it is written, when known
    AudioClip audio;
};

struct Figures {
    int errors = 0;
    int words = 0;
    int writtenErrors = 0;
    int writtenWords = 0;
    double audioSeconds = 0;
    double decodeSeconds = 0;
};

bool run(const char* program, const QStringList& arguments) {
    QProcess process;
    process.start(QString::fromUtf8(program), arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

QList<Utterance> synthesised(const QTemporaryDir& dir) {
    QFile file(QStringLiteral(DICTATION_SENTENCES));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qFatal("cannot read the dictation sentences");
    }
    file.readLine();
    QList<Utterance> list;
    while (!file.atEnd()) {
        const QStringList columns = QString::fromUtf8(file.readLine()).trimmed().split(u'\t');
        if (columns.size() != 3) {
            continue;
        }
        const QString raw = dir.filePath(columns.at(0) + QStringLiteral("-flite.wav"));
        const QString wav = dir.filePath(columns.at(0) + QStringLiteral(".wav"));
        if (!run(FLITE_PROGRAM, {QStringLiteral("-voice"), QStringLiteral("slt"),
                                 QStringLiteral("-t"), columns.at(1), QStringLiteral("-o"), raw}) ||
            !run(SOX_PROGRAM, {QStringLiteral("-R"), raw, QStringLiteral("-r"),
                               QStringLiteral("16000"), QStringLiteral("-c"), QStringLiteral("1"),
                               QStringLiteral("-b"), QStringLiteral("16"), wav})) {
            qFatal("cannot synthesise %s", qPrintable(columns.at(0)));
        }
        list.append({columns.at(0), columns.at(1), columns.at(2), WavReader::read(wav).value()});
    }
    return list;
}

QList<Utterance> readSpeech() {
    const QString dir = QStringLiteral(POCKETSPHINX_TESTDATA);
    QFile file(dir + QStringLiteral("/transcription"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qFatal("pocketsphinx-testdata is missing");
    }
    // "<s> he was not an ill disposed young man </s> (sense_and_sensibility_01_…-0880)"
    static const QRegularExpression line(QStringLiteral("^<s> (.*) </s> \\((.*)\\)$"));
    QList<Utterance> list;
    while (!file.atEnd()) {
        const QRegularExpressionMatch match =
            line.match(QString::fromUtf8(file.readLine()).trimmed());
        if (match.hasMatch()) {
            const QString wav = dir + u'/' + match.captured(2) + QStringLiteral(".wav");
            list.append({match.captured(2), match.captured(1), {}, WavReader::read(wav).value()});
        }
    }
    return list;
}

Figures measure(PocketsphinxEngine& engine, const QList<Utterance>& set, bool verbose) {
    const DictationCleaner cleaner;
    Figures figures;
    for (const Utterance& utterance : set) {
        QElapsedTimer timer;
        timer.start();
        const EngineResult result =
            engine.transcribe(utterance.audio, QStringLiteral("en"), {}, {});
        figures.decodeSeconds += timer.nsecsElapsed() / 1e9;
        figures.audioSeconds += utterance.audio.seconds();
        const QString heard = result.text.value_or(QString());
        const int errors = WordErrorRate::errors(utterance.reference, heard);
        figures.errors += errors;
        figures.words += int(WordErrorRate::words(utterance.reference).size());
        if (!utterance.written.isEmpty()) {
            figures.writtenErrors +=
                WordErrorRate::errors(utterance.written, cleaner.clean(heard, true));
            figures.writtenWords += int(WordErrorRate::words(utterance.written).size());
        }
        if (verbose) {
            std::printf("  %-44s %2d errors  %s\n", qPrintable(utterance.name.right(44)), errors,
                        qPrintable(heard));
        }
    }
    return figures;
}

void print(const char* name, const QList<Utterance>& set, const Figures& f) {
    std::printf("%-34s %3lld clips %6.1f s audio   WER %5.1f%% (%d/%d words)   RTF %.3f\n", name,
                static_cast<long long>(set.size()), f.audioSeconds, 100.0 * f.errors / f.words,
                f.errors, f.words, f.decodeSeconds / f.audioSeconds);
    if (f.writtenWords > 0) {
        std::printf("%-34s after the clean-up rules, against the written form: WER %5.1f%%\n", "",
                    100.0 * f.writtenErrors / f.writtenWords);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool verbose = app.arguments().contains(QStringLiteral("--verbose"));
    QTemporaryDir dir;
    if (!dir.isValid()) {
        qFatal("no temporary folder");
    }
    const QList<Utterance> slt = synthesised(dir);
    const QList<Utterance> librivox = readSpeech();

    QElapsedTimer timer;
    timer.start();
    QString error;
    const std::unique_ptr<PocketsphinxEngine> engine =
        PocketsphinxEngine::create(QStringLiteral("/usr/share/pocketsphinx/model/en-us"), error);
    if (!engine) {
        qFatal("%s", qPrintable(error));
    }
    std::printf("model load %.2f s\n", timer.nsecsElapsed() / 1e9);

    print("flite slt, dictation sentences", slt, measure(*engine, slt, verbose));
    print("LibriVox read speech", librivox, measure(*engine, librivox, verbose));
    return 0;
}
