/*
 * Brings up an end-to-end environment for desktop tests: a local service answering with scripted
 * transcriptions and rewrites, an optional RecordingProxy before it, a signed-in test account, and
 * the application pointed at them through an information file. startService must run first, since
 * it sets VOXLIN_INFO for the application to inherit and provides the log in which
 * startApplication looks for sign-in. The service's and application's output lines, read through
 * HelperProcess, are searched for request lines, timings and timestamps. The destructor saves
 * those logs under SESSION_DIR before stopping the application, the accessibility client and the
 * service.
 */
#include "E2eStack.h"

#include <QDBusInterface>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include "DesktopApps.h"
#include "platform/linux/AtspiAccessibility.h"

namespace {

// Bound in milliseconds for starting the service, the sign-in helper, the application and a second
// copy.
constexpr int startBound = 30000;

// Runs a program with its standard error joined to its output, so that its log lines can be
// read; exec keeps the pid the program's own.
std::unique_ptr<HelperProcess> startLogged(const QString& program, const QStringList& arguments) {
    // With program as "$0" and the arguments as "$@", the shell passes them on without
    // reinterpreting them.
    return std::make_unique<HelperProcess>(
        QStringLiteral("sh"),
        QStringList{QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$@\" 2>&1"), program} +
            arguments);
}

bool writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    // Truncate keeps old bytes from surviving a shorter rewrite; false on open failure or a short
    // write.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

QByteArray answers(const QStringList& texts) {
    // Example: texts "a" and "b" give the JSON object {"answers": ["a", "b"]}, the content of the
    // files passed as --transcription-script and --rewrite-script.
    return QJsonDocument(
               QJsonObject{{QStringLiteral("answers"), QJsonArray::fromStringList(texts)}})
        .toJson();
}

}  // namespace

E2eStack::E2eStack(Programs programs) : m_programs(std::move(programs)) {}

E2eStack::~E2eStack() {
    // What the programs logged (never tokens or texts), to read after a failure.
    if (const QString folder = qEnvironmentVariable("SESSION_DIR"); !folder.isEmpty()) {
        // Request bodies are left out but for usage events, which carry no texts.
        QByteArray requests;
        for (const RecordingProxy::Request& request :
             m_proxy ? m_proxy->requests() : QList<RecordingProxy::Request>()) {
            // Each request becomes a line such as "GET /settings 0 B".
            requests += request.method + ' ' + request.path + ' ' +
                        QByteArray::number(request.body.size()) + " B\n";
            if (request.path == "/events") {
                requests += request.body + '\n';
            }
        }
        writeFile(folder + QStringLiteral("/log/e2e-requests.log"), requests);
        // Every copy of the application started, in order.
        const QStringList applicationLines =
            m_earlierApplicationLines + (m_application ? m_application->lines() : QStringList());
        writeFile(folder + QStringLiteral("/log/e2e-application.log"),
                  applicationLines.join(QLatin1Char('\n')).toUtf8());
        if (m_service) {
            writeFile(folder + QStringLiteral("/log/e2e-service.log"),
                      m_service->lines().join(QLatin1Char('\n')).toUtf8());
        }
    }
    stopApplication();
    m_accessibility.reset();
    m_service.reset();
}

QString E2eStack::startService(bool recordRequests) {
    // Writes both script files before the service starts, so the paths handed to it exist from the
    // first request.
    scriptTranscription(QStringLiteral("nothing scripted"));
    scriptRewrite(QStringLiteral("nothing scripted"));
    // Port 0 lets the service pick a free port, which is read back from its log below.
    m_service = startLogged(
        m_programs.service,
        {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"),
         scratchPath(QStringLiteral("service")), QStringLiteral("--log-file"), QStringLiteral("-"),
         QStringLiteral("--test-email-code"), QStringLiteral("424242"),
         QStringLiteral("--transcription-engine"), QStringLiteral("scripted"),
         QStringLiteral("--transcription-script"), scratchPath(QStringLiteral("transcripts.json")),
         QStringLiteral("--rewrite-engine"), QStringLiteral("scripted"),
         QStringLiteral("--rewrite-script"), scratchPath(QStringLiteral("rewrites.json"))});
    // Captures the listening port and the pk_test_ publishable key from the service's startup
    // line.
    static const QRegularExpression address(
        QStringLiteral("Listening on 127\\.0\\.0\\.1:(\\d+);.*publishable key (pk_test_\\S+)"));
    QRegularExpressionMatch started;
    (void)QTest::qWaitFor(
        [&] {
            for (const QString& line : m_service->lines()) {
                if ((started = address.match(line)).hasMatch()) {
                    return true;
                }
            }
            // The wait also ends when the service exits, so a crash is reported without waiting
            // the full bound.
            return !m_service->isRunning();
        },
        startBound);
    if (!started.hasMatch()) {
        return QStringLiteral("the service did not start");
    }
    m_publishableKey = started.captured(2);
    quint16 port = started.captured(1).toUShort();
    // With recording, the application is given the proxy's port instead of the service's; a port
    // of 0 means the proxy failed to listen.
    if (recordRequests) {
        m_proxy = std::make_unique<RecordingProxy>(port);
        port = m_proxy->port();
        if (port == 0) {
            return QStringLiteral("the proxy could not listen");
        }
    }

    // The code passed matches the service's --test-email-code; success is judged by output
    // starting with "signed-in".
    const auto signedIn = DesktopApps::run(
        m_programs.signIn,
        {m_publishableKey, QStringLiteral("io.voxlin.Voxlin"), QStringLiteral("e2e@voxlin.test"),
         QStringLiteral("a long enough test password"), QStringLiteral("424242")},
        startBound);
    if (!signedIn || !signedIn->startsWith("signed-in")) {
        return QStringLiteral("the sign-in helper failed");
    }

    QFile base(m_programs.infoTemplate);
    if (!base.open(QIODevice::ReadOnly)) {
        return QStringLiteral("the information file cannot be read");
    }
    // Invalid JSON gives an empty object, so the file would then hold only the two keys inserted
    // below.
    QJsonObject info = QJsonDocument::fromJson(base.readAll()).object();
    info.insert(QStringLiteral("VoxlinBackendURL"),
                QStringLiteral("http://127.0.0.1:%1/").arg(port));
    info.insert(QStringLiteral("VoxlinClerkPublishableKey"), m_publishableKey);
    const QString infoPath = scratchPath(QStringLiteral("info.json"));
    if (!writeFile(infoPath, QJsonDocument(info).toJson())) {
        return QStringLiteral("the information file cannot be written");
    }
    // Set in this process's environment, so programs started afterwards, the application among
    // them, inherit it.
    qputenv("VOXLIN_INFO", infoPath.toLocal8Bit());
    // An empty string means success; every other return names the step that failed.
    return {};
}

QString E2eStack::startApplication() {
    // Counted before the restart so that only a new "GET /settings 200" line counts as this copy's
    // sign-in.
    const qsizetype settingsBefore = served(QStringLiteral("GET /settings 200"));
    QElapsedTimer started;
    // The timer starts before any running copy is stopped, so m_hotkeysReadyMs includes the stop.
    started.start();
    stopApplication();
    m_application = startLogged(m_programs.application, {});
    // waitForLine also ends early, with an empty string, if the application exits.
    if (m_application->waitForLine(QStringLiteral("voxlin.keys: keystroke tap ready"), startBound)
            .isEmpty()) {
        return QStringLiteral("the application's hotkeys did not become ready");
    }
    m_hotkeysReadyMs = started.elapsed();
    // Signed in once it has fetched the user's settings.
    if (!QTest::qWaitFor(
            [&] { return served(QStringLiteral("GET /settings 200")) > settingsBefore; },
            startBound)) {
        return QStringLiteral("the application did not sign in");
    }
    return {};
}

void E2eStack::stopApplication() {
    if (m_application) {
        // Lines are kept so the destructor's log covers every copy; resetting then kills the
        // program if it still runs.
        m_earlierApplicationLines += m_application->lines();
        m_earlierApplicationLines += QStringLiteral("-- stopped --");
    }
    m_application.reset();
}

std::optional<bool> E2eStack::closeMainWindow() {
    // Searches only visible windows of the running copy's pid titled exactly "Voxlin";
    // m_application must be set.
    const auto mainWindows = [this] {
        const auto found =
            DesktopApps::run(QStringLiteral("xdotool"),
                             {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                              QStringLiteral("--pid"), QString::number(m_application->pid()),
                              QStringLiteral("--name"), QStringLiteral("^Voxlin$")});
        return found ? found->trimmed() : QByteArray();
    };
    const QByteArray shown = mainWindows();
    if (shown.isEmpty()) {
        // None when no main window is shown; otherwise whether it vanished within 10 s of Alt+F4.
        return std::nullopt;
    }
    // The first window found gets the focus so the key press reaches it.
    DesktopApps::focus(shown.split('\n').first().toULongLong());
    DesktopApps::xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")});
    return QTest::qWaitFor([&] { return mainWindows().isEmpty(); }, 10000);
}

std::optional<int> E2eStack::startAgain(const QStringList& arguments) {
    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(m_programs.application, arguments);
    // The event loop runs meanwhile: the first copy may be this process's neighbour on the bus.
    if (!QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, startBound)) {
        second.kill();
        second.waitForFinished();
        return std::nullopt;
    }
    // The second copy's exit code, or none when it crashed or ran past the bound and was killed.
    return second.exitStatus() == QProcess::NormalExit ? std::optional<int>(second.exitCode())
                                                       : std::nullopt;
}

void E2eStack::scriptTranscription(const QStringList& texts) {
    writeFile(scratchPath(QStringLiteral("transcripts.json")), answers(texts));
}

void E2eStack::scriptRewrite(const QStringList& texts) {
    writeFile(scratchPath(QStringLiteral("rewrites.json")), answers(texts));
}

QString E2eStack::serviceLine(const QString& request) const {
    QString last;
    if (m_service) {
        for (const QString& line : m_service->lines()) {
            // Spaces on both sides keep "GET /settings" from matching a "GET /settings/x" line;
            // the last matching line wins, and none gives empty.
            if (line.contains(QLatin1Char(' ') + request + QLatin1Char(' '))) {
                last = line;
            }
        }
    }
    return last;
}

qsizetype E2eStack::served(const QString& request) const {
    if (!m_service) {
        return 0;
    }
    // Same space-bounded match as serviceLine, counting every matching line; 0 without a service.
    const QString needle = QLatin1Char(' ') + request + QLatin1Char(' ');
    const QStringList lines = m_service->lines();
    return std::count_if(lines.begin(), lines.end(),
                         [&](const QString& line) { return line.contains(needle); });
}

std::optional<int> E2eStack::lastServiceMs(const QString& request) const {
    // Example: a line containing "GET /settings 200 12 ms" gives 12; " 200 " does not match
    // because it is not followed by "ms".
    static const QRegularExpression time(QStringLiteral(" (\\d+) ms "));
    const auto match = time.match(serviceLine(request));
    return match.hasMatch() ? std::optional<int>(match.captured(1).toInt()) : std::nullopt;
}

std::optional<QDateTime> E2eStack::lastServiceTime(const QString& request) const {
    const QString line = serviceLine(request);
    const QDateTime time =
        QDateTime::fromString(line.section(QLatin1Char(' '), 0, 0), Qt::ISODateWithMs);
    return time.isValid() ? std::optional<QDateTime>(time) : std::nullopt;
}

bool E2eStack::isRecording() {
    const auto outputs = DesktopApps::run(
        QStringLiteral("pactl"),
        {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")});
    // Our virtual microphone's own remapping stream is the one from module-remap-source.
    return outputs && outputs->contains("protocol-native.c");
}

bool E2eStack::holdsKeyboard() {
    // QDBusInterface uses the session bus here; an unreadable State property converts to an empty
    // string and gives false.
    QDBusInterface control(QStringLiteral("io.voxlin.Voxlin"), QStringLiteral("/io/voxlin/Voxlin"),
                           QStringLiteral("io.voxlin.Voxlin"));
    const QString state = control.property("State").toString();
    return state == QLatin1String("recording") || state == QLatin1String("prompt");
}

bool E2eStack::play(const QString& file) {
    QProcess player;
    // Plays into the sink named by VMIC_SINK; true only when paplay exits with code 0 within 30 s.
    player.start(QStringLiteral("paplay"),
                 {QStringLiteral("-d"), qEnvironmentVariable("VMIC_SINK"), file});
    return QTest::qWaitFor([&] { return player.state() == QProcess::NotRunning; }, 30000) &&
           player.exitStatus() == QProcess::NormalExit && player.exitCode() == 0;
}

bool E2eStack::synthesize(const QString& text, const QString& file) {
    // espeak-ng -w writes the speech to the file instead of playing it; true on exit code 0 within
    // run's 15 s bound.
    return DesktopApps::run(QStringLiteral("espeak-ng"), {QStringLiteral("-w"), file, text})
        .has_value();
}

template <typename T>
std::optional<T> E2eStack::readFocused(qint64 pid, const QString& attribute) {
    if (!m_accessibility) {
        m_accessibility = std::make_unique<AtspiAccessibility>([] { return true; });
    }
    const AXElement application = m_accessibility->applicationElement(pid);
    m_accessibility->setMessagingTimeout(application, 1.0);
    const auto focused =
        m_accessibility->copyAttribute(application, QStringLiteral("AXFocusedUIElement"));
    if (!focused || !std::holds_alternative<AXElement>(*focused)) {
        return std::nullopt;
    }
    const auto value = m_accessibility->copyAttribute(std::get<AXElement>(*focused), attribute);
    if (!value || !std::holds_alternative<T>(*value)) {
        return std::nullopt;
    }
    return std::get<T>(*value);
}

std::optional<QString> E2eStack::focusedText(qint64 pid) {
    // The focused element's text, through readFocused.
    return readFocused<QString>(pid, QStringLiteral("AXValue"));
}

std::optional<qint64> E2eStack::focusedLength(qint64 pid) {
    // The focused element's character count, through readFocused.
    return readFocused<qint64>(pid, QStringLiteral("AXNumberOfCharacters"));
}
