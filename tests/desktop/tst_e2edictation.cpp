/*
 * Drives the real desktop application end to end: an E2eStack brings up the service and the
 * application, and DesktopApps opens an editor and a terminal that the tests steer with xdotool
 * keystrokes and window focus. initTestCase synthesizes a spoken phrase into a WAV file and keeps
 * it as the reference speech. It also opens the editor and notes the editor's process id, which
 * text() needs to read the editor's focused text through the stack. init empties the editor before
 * each test, so every test starts from empty text. Each test scripts the service's answers through
 * the stack, holds a key or runs a second start while speech plays, then checks the editor text,
 * the clipboard, counts of served or proxied requests and the uploaded WAV bodies, which readWav
 * parses and speechSeconds measures.
 */
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTest>
#include <QtEndian>
#include <algorithm>
#include <cmath>

#include "DesktopApps.h"
#include "E2eStack.h"

namespace {

// Default timeout in milliseconds for waits on the application, the editor or the service; a few
// checks use shorter bounds on purpose.
constexpr int wait = 20000;

// A decoded WAV: the format fields and the 16-bit samples in file order. seconds() divides the
// sample count by the rate, which is the duration for one channel; for example 32000 mono samples
// at 16000 Hz give 2.0 s, and a rate of 0 gives 0.
struct Pcm {
    int rate = 0;
    int channels = 0;
    int bits = 0;
    QList<qint16> samples;
    double seconds() const { return rate ? double(samples.size()) / rate : 0; }
};

// The format chunk and the samples of a 16-bit PCM WAV; none when it is not one.
std::optional<Pcm> readWav(const QByteArray& bytes) {
    // A RIFF header is 12 bytes, "RIFF", a size, then "WAVE"; anything shorter or different is
    // rejected before any chunk is read.
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
        return std::nullopt;
    }
    Pcm pcm;
    // Chunks follow the header, each a 4-byte id, a little-endian 32-bit body size, then the body.
    qsizetype at = 12;
    // Stops once fewer than 8 bytes remain, so a trailing partial chunk header is ignored.
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        const char* body = bytes.constData() + at + 8;
        // A recording streamed to disk may still carry a placeholder size; it ends at the end.
        const qsizetype available = std::min<qsizetype>(size, bytes.size() - at - 8);
        // The format body needs 16 bytes: tag, channels, rate, byte rate, block align and bits; a
        // shorter fmt chunk is skipped and leaves the fields at zero.
        if (id == "fmt " && available >= 16) {
            // Tag 1 is integer PCM; any other tag rejects the whole file.
            if (qFromLittleEndian<quint16>(body) != 1) {
                return std::nullopt;
            }
            pcm.channels = qFromLittleEndian<quint16>(body + 2);
            pcm.rate = int(qFromLittleEndian<quint32>(body + 4));
            pcm.bits = qFromLittleEndian<quint16>(body + 14);
        } else if (id == "data" && pcm.bits == 16) {
            // An odd trailing byte is dropped, since a sample needs two.
            for (qsizetype i = 0; i + 1 < available; i += 2) {
                pcm.samples.append(qFromLittleEndian<qint16>(body + i));
            }
        }
        // Chunk bodies are padded to an even length, so the pad byte is skipped too; a 17-byte
        // body moves at on by 8 + 17 + 1 = 26.
        at += 8 + available + (available % 2);
    }
    // Without a usable fmt chunk the rate stays 0 and there is no result; a file with fmt but no
    // data still yields a Pcm, with no samples.
    return pcm.rate ? std::optional<Pcm>(pcm) : std::nullopt;
}

// Seconds of 20 ms windows louder than -40 dBFS: the speech in a recording, whatever silence
// surrounds it.
double speechSeconds(const Pcm& pcm) {
    // A 20 ms window is rate / 50 samples, 320 at 16 kHz.
    const qsizetype window = pcm.rate / 50;
    int loud = 0;
    // A partial window at the end is not counted.
    for (qsizetype start = 0; start + window <= pcm.samples.size(); start += window) {
        double sum = 0;
        for (qsizetype i = start; i < start + window; ++i) {
            sum += double(pcm.samples[i]) * pcm.samples[i];
        }
        // The window's RMS is scaled to full scale by 32768; the 1e-9 keeps log10 finite for a
        // silent window, which scores about -180 dB. The -40 dB threshold is an RMS of about 328.
        loud += 20 * std::log10(std::sqrt(sum / window) / 32768 + 1e-9) > -40;
    }
    // Each loud window counts 20 ms: 75 loud windows give 1.5 s.
    return loud * 0.02;
}

// The "text" field of the JSON body of a recorded clean-up request; an empty string when there is
// no request, the body is not a JSON object or it has no such field.
QString cleanupText(const std::optional<RecordingProxy::Request>& request) {
    return request ? QJsonDocument::fromJson(request->body).object().value(u"text").toString()
                   : QString();
}

}  // namespace

// The real application against the reference service, with a user as mousepad sees them:
// keys pressed with xdotool, speech played into the virtual microphone, and the editor's text
// read back through the accessibility bus.
class E2eDictationTest : public QObject {
    Q_OBJECT

    E2eStack stack{{VOXLIN_APP, VOXLIN_SERVER, VOXLIN_SIGNIN, VOXLIN_INFO_FILE}};
    DesktopApps apps;
    // Set in initTestCase; every test and helper dereferences it without checking.
    std::optional<DesktopApps::Editor> editor;
    // Process id of the editor's window, which selects whose focused text the stack reads.
    qint64 editorPid = 0;
    QString speechFile;
    // The decoded synthesized speech, the reference for the length and loudness of uploaded
    // recordings.
    Pcm speech;

    // A placeholder stands in when the text cannot be read, so waits for empty text do not pass on
    // a failed read.
    QString text() { return stack.focusedText(editorPid).value_or(QStringLiteral("<unreadable>")); }

    static bool xdotool(const QStringList& arguments) { return DesktopApps::xdotool(arguments); }

    // True when xdotool's search over the application's process finds a visible window whose name
    // matches the anchored pattern; the result is taken from whether the run returned output.
    bool pillShown() {
        return DesktopApps::run(QStringLiteral("xdotool"),
                                {QStringLiteral("search"), QStringLiteral("--all"),
                                 QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                 QString::number(stack.application()->pid()),
                                 QStringLiteral("--name"), QStringLiteral("^Voxlin pill$")})
            .has_value();
    }

    // Holds the key, speaks once the application records, lets go; the key is always released.
    // Empty on success, else the step that failed.
    QString holdAndSpeak(const QString& key) {
        // Focus goes to the editor first so the key and the dictated text reach it; when either
        // step fails no key is left down.
        if (!DesktopApps::focus(editor->window) || !xdotool({QStringLiteral("keydown"), key})) {
            return QStringLiteral("the key could not be pressed");
        }
        QString failed;
        // The speech plays only after recording has started, so none of it falls before the
        // capture begins.
        if (!QTest::qWaitFor([] { return E2eStack::isRecording(); }, wait)) {
            failed = QStringLiteral("the application did not start recording");
        } else if (!E2eStack::play(speechFile)) {
            failed = QStringLiteral("the speech could not be played");
        }
        // The release runs even after a failed step so no key stays down into later tests; its own
        // failure replaces any earlier message.
        if (!xdotool({QStringLiteral("keyup"), key})) {
            failed = QStringLiteral("the key could not be released");
        }
        return failed;
    }

private slots:
    void initTestCase() {
        // An empty string means the service started without error.
        QCOMPARE(stack.startService(), QString());
        speechFile = stack.scratchPath(QStringLiteral("speech.wav"));
        QVERIFY(E2eStack::synthesize(QStringLiteral("hello world, this is a dictation test"),
                                     speechFile));
        QFile file(speechFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const auto source = readWav(file.readAll());
        // More than a second of loud windows guards against a silent or failed synthesis, which
        // would make the later speech comparisons meaningless.
        QVERIFY(source && speechSeconds(*source) > 1.0);
        speech = *source;

        editor = apps.startMousepad();
        QVERIFY(editor);
        const auto pid =
            DesktopApps::run(QStringLiteral("xdotool"),
                             {QStringLiteral("getwindowpid"), QString::number(editor->window)});
        QVERIFY(pid);
        // xdotool prints the pid with a trailing newline, hence the trim.
        editorPid = pid->trimmed().toLongLong();
        // The application starts last, once the editor and the speech file exist.
        QCOMPARE(stack.startApplication(), QString());
    }

    void init() {
        QVERIFY(DesktopApps::focus(editor->window));
        // Select all, then delete, clearing whatever the previous test left.
        QVERIFY(xdotool(
            {QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")}));
        // Waits for a successful read of empty text, not just for the key presses to be sent.
        QTRY_COMPARE_WITH_TIMEOUT(text(), QString(), wait);
    }

    // Holding Alt dictates: the transcript is sent to clean-up and only the clean-up answer is
    // typed.
    void holdingAltDictatesIntoTheEditor() {
        stack.scriptTranscription(QStringLiteral("Scripted words from the service"));
        stack.scriptRewrite(QStringLiteral("Scripted words from the service, cleaned up."));
        QCOMPARE(holdAndSpeak(QStringLiteral("Alt_L")), QString());
        // The editor must show the rewrite's answer, not the transcript.
        QTRY_COMPARE_WITH_TIMEOUT(
            text(), QStringLiteral("Scripted words from the service, cleaned up."), wait);

        // The service got the microphone's recording: 16 kHz mono 16-bit, as long as the hold,
        // with as much speech in it as was played.
        const auto upload = stack.proxy()->last("POST", "/transcribe");
        QVERIFY(upload);
        const auto recording = readWav(upload->body);
        QVERIFY(recording);
        QCOMPARE(recording->rate, 16000);
        QCOMPARE(recording->channels, 1);
        QCOMPARE(recording->bits, 16);
        // The upload is at least as long as the played speech and less than 5 s longer; with 2.0 s
        // of speech the recording must fall in 2.0 to 7.0 s.
        QVERIFY2(
            recording->seconds() >= speech.seconds() && recording->seconds() < speech.seconds() + 5,
            qPrintable(QString::number(recording->seconds())));
        const double heard = speechSeconds(*recording);
        // Loud time must match the played speech within 25%: 2.0 s played accepts strictly between
        // 1.5 and 2.5 s.
        QVERIFY2(std::abs(heard - speechSeconds(speech)) < 0.25 * speechSeconds(speech),
                 qPrintable(QStringLiteral("%1 s of speech heard, %2 s played")
                                .arg(heard)
                                .arg(speechSeconds(speech))));
        // The transcript went on to the clean-up, whose answer is what landed.
        QCOMPARE(cleanupText(stack.proxy()->last("POST", "/cleanup")),
                 QStringLiteral("Scripted words from the service"));
    }

    // Escape while Alt holds the keyboard ends the recording without uploading it.
    void escapeDuringAHoldCancels() {
        stack.scriptTranscription(QStringLiteral("Words that must not land"));
        stack.scriptRewrite(QStringLiteral("Words that must not land."));
        // Count of successful uploads so far, the baseline for the final check.
        const qsizetype uploads = stack.served(QStringLiteral("POST /transcribe 200"));
        QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("Alt_L")}));
        // Waits until the application has taken the keyboard, so Escape goes to it and not to the
        // editor.
        QVERIFY(QTest::qWaitFor([] { return E2eStack::holdsKeyboard(); }, wait));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        // The result is kept and checked after Alt is released, so a failed wait never leaves the
        // key down.
        const bool stopped = QTest::qWaitFor([] { return !E2eStack::isRecording(); }, wait);
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("Alt_L")}));
        QVERIFY(stopped);

        // The next dictation brings its own text and nothing of the cancelled one, which never
        // reached the service.
        stack.scriptTranscription(QStringLiteral("After the cancel"));
        stack.scriptRewrite(QStringLiteral("After the cancel."));
        QCOMPARE(holdAndSpeak(QStringLiteral("Alt_L")), QString());
        QTRY_COMPARE_WITH_TIMEOUT(text(), QStringLiteral("After the cancel."), wait);
        // Exactly one more upload, the one from the second dictation.
        QCOMPARE(stack.served(QStringLiteral("POST /transcribe 200")), uploads + 1);
    }

    // Keys typed during the hold are kept and typed back once Alt is up; Escape cancels the
    // recording, so nothing is uploaded.
    void escapeWithAltStillDownTypesTheKeysBackOnRelease() {
        const qsizetype uploads = stack.served(QStringLiteral("POST /transcribe 200"));
        QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("Alt_L")}));
        const bool recording = QTest::qWaitFor([] { return E2eStack::holdsKeyboard(); }, wait);
        QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("ab")}));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        const bool stopped = QTest::qWaitFor([] { return !E2eStack::isRecording(); }, wait);
        // Longer than any bounded wait for Alt: nothing may be typed while it is down.
        const bool typedEarly = QTest::qWaitFor([&] { return !text().isEmpty(); }, 1500);
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("Alt_L")}));
        QVERIFY(recording);
        QVERIFY(stopped);
        QVERIFY(!typedEarly);
        // The two letters reach the editor only after the release.
        QTRY_COMPARE_WITH_TIMEOUT(text(), QStringLiteral("ab"), wait);
        QCOMPARE(stack.served(QStringLiteral("POST /transcribe 200")), uploads);
    }

    // Holding Control over a selection sends the selected text to the rewrite only; no
    // transcription is scripted or expected.
    void holdingCtrlOverASelectionRewritesItInPlace() {
        QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("the quick brown fox")}));
        QTRY_COMPARE_WITH_TIMEOUT(text(), QStringLiteral("the quick brown fox"), wait);
        // Selects the last word, "fox".
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+Left")}));
        stack.scriptRewrite(QStringLiteral("wolf"));
        const qsizetype uploads = stack.served(QStringLiteral("POST /transcribe 200"));

        // The answer replaces the selection while the key is held.
        QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("Control_L")}));
        // The rewrite must land while Control is still down.
        const bool rewritten =
            QTest::qWaitFor([&] { return text() == QLatin1String("the quick brown wolf"); }, wait);
        // Released before any check, so a failure cannot leave Control held.
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("Control_L")}));
        QVERIFY2(rewritten, qPrintable(text()));
        // The clean-up request carried the selected word.
        QCOMPARE(cleanupText(stack.proxy()->last("POST", "/cleanup")), QStringLiteral("fox"));
        // No audio is uploaded for a rewrite of a selection.
        QCOMPARE(stack.served(QStringLiteral("POST /transcribe 200")), uploads);
    }

    // Control+C during a Control hold copies the selection, and the rewrite already asked for is
    // thrown away.
    void aCopyDuringALongerCtrlHoldCopiesAndRewritesNothing() {
        QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("the quick brown fox")}));
        QTRY_COMPARE_WITH_TIMEOUT(text(), QStringLiteral("the quick brown fox"), wait);
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+Left")}));
        stack.scriptRewrite(QStringLiteral("wolf"));
        // Counts clean-up requests the proxy has seen, answered or not.
        const auto asked = [&] {
            const auto requests = stack.proxy()->requests();
            return std::count_if(requests.begin(), requests.end(),
                                 [](const auto& request) { return request.path == "/cleanup"; });
        };
        const auto before = asked();
        // The polish is on its way when the user, still holding Control, presses C.
        stack.proxy()->holdAnswers(true);
        // Lets answers through again if a check returns early, so later tests are not left
        // waiting.
        const auto letGo = qScopeGuard([&] { stack.proxy()->holdAnswers(false); });
        QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("Control_L")}));
        // True once a new clean-up request reached the proxy, meaning the rewrite is under way
        // while its answer is held.
        const bool polishing = QTest::qWaitFor([&] { return asked() > before; }, wait);
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("c")}));
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("Control_L")}));
        // Releases the held answer before checking, so a late rewrite would have time to show in
        // the editor.
        stack.proxy()->holdAnswers(false);
        QVERIFY(polishing);
        // The copy holds the selected word, not the rewrite.
        QTRY_COMPARE_WITH_TIMEOUT(DesktopApps::readClipboard(QStringLiteral("UTF8_STRING")),
                                  std::optional<QByteArray>("fox"), wait);
        // Longer than the answer takes once let go: the selection stays as it was.
        const bool rewritten =
            QTest::qWaitFor([&] { return text() != QLatin1String("the quick brown fox"); }, 1500);
        QVERIFY2(!rewritten, qPrintable(text()));
    }

    // When focus moves away while the answer is on its way, the text goes to the clipboard and is
    // typed nowhere.
    void aFocusChangeDuringTranscriptionLeavesTheTextOnTheClipboard() {
        const auto terminal = apps.startXterm();
        QVERIFY(terminal);
        stack.scriptTranscription(QStringLiteral("echo switched"));
        stack.scriptRewrite(QStringLiteral("echo switched."));
        // Answers wait in the proxy so the focus change happens before the text can arrive.
        stack.proxy()->holdAnswers(true);
        const auto letGo = qScopeGuard([&] { stack.proxy()->holdAnswers(false); });
        QCOMPARE(holdAndSpeak(QStringLiteral("Alt_L")), QString());
        // Once the application has seen the hold end, the user moves on to the terminal while
        // the text is on its way.
        QVERIFY(QTest::qWaitFor([] { return !E2eStack::holdsKeyboard(); }, wait));
        QVERIFY(DesktopApps::focus(terminal->window));
        stack.proxy()->holdAnswers(false);
        QTRY_COMPARE_WITH_TIMEOUT(DesktopApps::readClipboard(QStringLiteral("UTF8_STRING")),
                                  std::optional<QByteArray>("echo switched."), wait);
        QFile record(terminal->output);
        QVERIFY(record.open(QIODevice::ReadOnly));
        // The terminal's recorded output must not contain the dictated word.
        QVERIFY2(!record.readAll().contains("switched"), "the terminal got the text");
        QVERIFY(DesktopApps::focus(editor->window));
        // Right after refocusing the read can fail; waiting for a successful read keeps the empty
        // comparison meaningful.
        QTRY_VERIFY_WITH_TIMEOUT(text() != QLatin1String("<unreadable>"), wait);
        QCOMPARE(text(), QString());
    }

    // A first dictation's text arriving while a second recording holds the keyboard is still
    // typed, before the second's.
    void aDictationThatLandsDuringTheNextRecordingIsKept() {
        // Answers are given in order, one per request.
        stack.scriptTranscription(QStringList{"first words", "second words"});
        // The second rewrite starts with a space, so the two land as "First words. Second words.".
        stack.scriptRewrite(QStringList{"First words.", " Second words."});
        const qsizetype cleanups = stack.served(QStringLiteral("POST /cleanup 200"));
        // The first answer waits in the proxy until the second recording holds the keyboard.
        stack.proxy()->holdAnswers(true);
        const auto letGo = qScopeGuard([&] { stack.proxy()->holdAnswers(false); });
        QCOMPARE(holdAndSpeak(QStringLiteral("Alt_L")), QString());
        // The first recording's capture has ended before the second hold begins, so that the
        // capture seen next is the second recording's.
        QVERIFY(QTest::qWaitFor([] { return !E2eStack::isRecording(); }, wait));
        QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("Alt_L")}));
        // Kept and checked after release, so Alt never stays down.
        const bool recording = QTest::qWaitFor([] { return E2eStack::isRecording(); }, wait);
        stack.proxy()->holdAnswers(false);
        // The first text is ready while Alt is down and the keyboard is caught.
        const bool firstReady = QTest::qWaitFor(
            [&] { return stack.served(QStringLiteral("POST /cleanup 200")) > cleanups; }, wait);
        // The first dictation's end leaves the pill to the recording that runs.
        const bool pillHidden = QTest::qWaitFor([&] { return !pillShown(); }, 1000);
        // Speech for the second recording, played while Alt is still down.
        const bool played = E2eStack::play(speechFile);
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("Alt_L")}));
        QVERIFY(recording);
        QVERIFY(firstReady);
        QVERIFY(!pillHidden);
        QVERIFY(played);
        // Both texts land, the first before the second.
        QTRY_COMPARE_WITH_TIMEOUT(text(), QStringLiteral("First words. Second words."), wait);
    }

    // A shortcut pressed while recording reaches the editor, and the recording goes on.
    void aShortcutTypedWhileRecordingReachesTheEditor() {
        QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("undo me")}));
        QTRY_COMPARE_WITH_TIMEOUT(text(), QStringLiteral("undo me"), wait);
        QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("Alt_L")}));
        const bool recording = QTest::qWaitFor([] { return E2eStack::holdsKeyboard(); }, wait);
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+z")}));
        // The editor undoes its last word.
        const bool undone = QTest::qWaitFor([&] { return text() == QLatin1String("undo"); }, wait);
        // Sampled right after the undo, before Alt is released.
        const bool stillRecording = E2eStack::isRecording();
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("Alt_L")}));
        QVERIFY(recording);
        QVERIFY2(undone, qPrintable(text()));
        QVERIFY(stillRecording);
        // The recording ends only after the release.
        QVERIFY(QTest::qWaitFor([] { return !E2eStack::isRecording(); }, wait));
        // The silent recording brings nothing; the editor keeps its undone state.
        QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("x")}));
        // The "x" follows the undone text directly, so no dictated text came in between.
        QTRY_COMPARE_WITH_TIMEOUT(text(), QStringLiteral("undox"), wait);
    }

    // Alt+Tab during a recording stops it and replays the shortcut to the desktop, which switches
    // windows.
    void altTabAfterALongerHoldSwitchesWindows() {
        // A window to switch to, active just before the editor.
        const auto terminal = apps.startXterm();
        QVERIFY(terminal);
        // Focusing the terminal and then the editor makes the terminal the previous window for
        // Alt+Tab.
        QVERIFY(DesktopApps::focus(terminal->window));
        QVERIFY(DesktopApps::focus(editor->window));
        const qsizetype uploads = stack.served(QStringLiteral("POST /transcribe 200"));

        // Alt held past the hold delay: the recording has begun, and holds the keyboard.
        const QString replayed = QStringLiteral("voxlin.keys: desktop shortcut played again");
        // Number of application log lines before the hold, handed to waitForLine together with the
        // replay message.
        const qsizetype logged = stack.application()->lines().size();
        QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("Alt_L")}));
        const bool recording = QTest::qWaitFor([] { return E2eStack::holdsKeyboard(); }, wait);
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Tab")}));
        const bool stopped = QTest::qWaitFor([] { return !E2eStack::isRecording(); }, wait);
        // The application logs the replayed shortcut.
        const bool passed = !stack.application()->waitForLine(replayed, wait, logged).isEmpty();
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("Alt_L")}));
        QVERIFY(recording);
        QVERIFY(stopped);
        QVERIFY(passed);
        // Focus leaves the editor, so the shortcut reached the desktop.
        QTRY_VERIFY_WITH_TIMEOUT(DesktopApps::focusedWindow() != editor->window, wait);
        // Nothing reached the editor (no stray tab) and nothing was sent.
        QVERIFY(DesktopApps::focus(editor->window));
        QCOMPARE(text(), QString());
        QCOMPARE(stack.served(QStringLiteral("POST /transcribe 200")), uploads);
    }

    // One row kills the application mid-recording, the other after the upload while its answer is
    // held.
    void aKilledApplicationLosesNoRecording_data() {
        QTest::addColumn<bool>("answerOnItsWay");  // else killed while recording
        QTest::newRow("killed while recording") << false;
        QTest::newRow("killed while the answer is on its way") << true;
    }
    void aKilledApplicationLosesNoRecording() {
        QFETCH(bool, answerOnItsWay);
        stack.scriptTranscription(QStringLiteral("words spoken before the end"));
        stack.scriptRewrite(QStringLiteral("Words spoken before the end."));
        // Counts upload requests the proxy received, including unanswered ones, unlike served(),
        // which counts answered ones.
        const auto uploads = [&] {
            const auto requests = stack.proxy()->requests();
            return std::count_if(requests.begin(), requests.end(),
                                 [](const auto& r) { return r.path == "/transcribe"; });
        };
        const auto before = uploads();
        // Whatever fails, Alt is released, answers flow again and a stopped application is
        // started, so later tests find it running.
        const auto restart = qScopeGuard([&] {
            xdotool({QStringLiteral("keyup"), QStringLiteral("Alt_L")});
            stack.proxy()->holdAnswers(false);
            if (!stack.application()) {
                stack.startApplication();
            }
        });
        if (answerOnItsWay) {
            stack.proxy()->holdAnswers(true);
            QCOMPARE(holdAndSpeak(QStringLiteral("Alt_L")), QString());
            // The upload has reached the proxy but its answer is held, so the kill falls while the
            // answer is on its way.
            QVERIFY(QTest::qWaitFor([&] { return uploads() > before; }, wait));
        } else {
            QVERIFY(DesktopApps::focus(editor->window));
            QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("Alt_L")}));
            QVERIFY(QTest::qWaitFor([] { return E2eStack::holdsKeyboard(); }, wait));
            // Speech is played while Alt is still down, so the kill interrupts a recording that
            // holds speech.
            QVERIFY(E2eStack::play(speechFile));
        }
        stack.stopApplication();  // SIGKILL: nothing of ours runs on the way out
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("Alt_L")}));
        stack.proxy()->holdAnswers(false);

        // The next start finds the recording, sends it again and leaves the text on the
        // clipboard.
        const auto beforeRestart = uploads();
        QCOMPARE(stack.startApplication(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(DesktopApps::readClipboard(QStringLiteral("UTF8_STRING")),
                                  std::optional<QByteArray>("Words spoken before the end."), wait);
        // The restarted application uploaded the recording again.
        QVERIFY(uploads() > beforeRestart);
        const auto upload = stack.proxy()->last("POST", "/transcribe");
        QVERIFY(upload);
        const auto recording = readWav(upload->body);
        QVERIFY(recording);
        // At least half of the played speech's loud time survived the kill.
        QVERIFY2(speechSeconds(*recording) > 0.5 * speechSeconds(speech),
                 qPrintable(QString::number(speechSeconds(*recording))));
        // Copied for the user, not typed anywhere.
        QVERIFY(DesktopApps::focus(editor->window));
        QTRY_VERIFY_WITH_TIMEOUT(text() != QLatin1String("<unreadable>"), wait);
        // The restarted application typed nothing into the editor.
        QCOMPARE(text(), QString());
    }

    // The disk fills up under a recording: it ends there, and what it took is transcribed.
    void aFullDiskEndsTheRecordingWithWhatItTook() {
        // State directory for a tiny tmpfs, so the recording file runs out of space.
        const QString state = stack.scratchPath(QStringLiteral("small-state"));
        QVERIFY(QDir().mkpath(state));
        // About 1.5 s of audio fit: less than the speech.
        if (!DesktopApps::run(
                QStringLiteral("mount"),
                {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                 QStringLiteral("size=48k,mode=0700"), QStringLiteral("tmpfs"), state})) {
            // Skipped where mount is not permitted.
            QSKIP("a small file system cannot be mounted here");
        }
        const QByteArray stateBefore = qgetenv("XDG_STATE_HOME");
        // Undoes the setup in order: stop the application, restore the state directory variable,
        // unmount, then restart on the usual state.
        const auto restore = qScopeGuard([&] {
            stack.stopApplication();
            qputenv("XDG_STATE_HOME", stateBefore);
            DesktopApps::run(QStringLiteral("umount"), {state});
            stack.startApplication();
        });
        // The application restarts so it picks up the small state directory.
        stack.stopApplication();
        qputenv("XDG_STATE_HOME", state.toUtf8());
        QCOMPARE(stack.startApplication(), QString());
        stack.scriptTranscription(QStringLiteral("words before the disk filled"));
        stack.scriptRewrite(QStringLiteral("Words before the disk filled."));

        QCOMPARE(holdAndSpeak(QStringLiteral("Alt_L")), QString());
        QTRY_COMPARE_WITH_TIMEOUT(text(), QStringLiteral("Words before the disk filled."), wait);
        const QStringList lines = stack.application()->lines();
        // The application logged that the recording file stopped taking samples.
        QVERIFY(std::any_of(lines.begin(), lines.end(), [](const QString& line) {
            return line.contains(QLatin1String("the recording file stopped taking samples"));
        }));
        const auto upload = stack.proxy()->last("POST", "/transcribe");
        QVERIFY(upload);
        const auto recording = readWav(upload->body);
        QVERIFY(recording);
        // At most what fits on the file system: 48 KiB less a 44-byte header, over 32000 bytes a
        // second of 16 kHz mono 16-bit audio, is about 1.53 s.
        QVERIFY2(recording->seconds() > 0.5 && recording->seconds() <= (48 * 1024 - 44) / 32000.0,
                 qPrintable(QString::number(recording->seconds())));
        // Some speech is in what was kept.
        QVERIFY(speechSeconds(*recording) > 0.2);
    }

    // A second start shows the first copy's main window and exits with status 0.
    void aSecondStartShowsTheFirstAndLeaves() {
        const QString pid = QString::number(stack.application()->pid());
        // The running copy's windows whose name matches the anchored pattern.
        const auto windows =
            DesktopApps::waitForWindows({QStringLiteral("--all"), QStringLiteral("--pid"), pid,
                                         QStringLiteral("--name"), QStringLiteral("^Voxlin$")});
        QVERIFY(!windows.isEmpty());
        const QString window = QString::number(windows.first());
        // --sync waits until the window is minimized, so the map state read next is final.
        QVERIFY(xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), window}));
        QCOMPARE(DesktopApps::windowInfo(windows.first(), QStringLiteral("Map State")),
                 QStringLiteral("IsUnMapped"));

        // The second start exits with status 0.
        QCOMPARE(stack.startAgain({}), std::optional<int>(0));
        // The first copy's window is viewable again.
        QTRY_COMPARE_WITH_TIMEOUT(
            DesktopApps::windowInfo(windows.first(), QStringLiteral("Map State")),
            QStringLiteral("IsViewable"), wait);
        // The first copy is still running after the second start.
        QVERIFY(stack.application()->isRunning());
    }

    // Options given to a second start control the copy that runs: --toggle starts and stops a
    // dictation, --start and --cancel begin one and drop it.
    void commandLineOptionsControlTheRunningCopy() {
        stack.scriptTranscription(QStringLiteral("Dictated by a key binding"));
        stack.scriptRewrite(QStringLiteral("Dictated by a key binding."));
        QVERIFY(DesktopApps::focus(editor->window));
        QCOMPARE(stack.startAgain({QStringLiteral("--toggle")}), std::optional<int>(0));
        QVERIFY(QTest::qWaitFor([] { return E2eStack::isRecording(); }, wait));
        // Speech plays between the two toggles, while recording.
        QVERIFY(E2eStack::play(speechFile));
        QCOMPARE(stack.startAgain({QStringLiteral("--toggle")}), std::optional<int>(0));
        QTRY_COMPARE_WITH_TIMEOUT(text(), QStringLiteral("Dictated by a key binding."), wait);

        // A cancelled one sends nothing.
        const qsizetype uploads = stack.served(QStringLiteral("POST /transcribe 200"));
        QCOMPARE(stack.startAgain({QStringLiteral("--start")}), std::optional<int>(0));
        QVERIFY(QTest::qWaitFor([] { return E2eStack::isRecording(); }, wait));
        QCOMPARE(stack.startAgain({QStringLiteral("--cancel")}), std::optional<int>(0));
        QVERIFY(QTest::qWaitFor([] { return !E2eStack::isRecording(); }, wait));
        // The cancelled recording was not uploaded.
        QCOMPARE(stack.served(QStringLiteral("POST /transcribe 200")), uploads);
    }
};

QTEST_MAIN(E2eDictationTest)
#include "tst_e2edictation.moc"
