/*
 * Registers the program's options on one QCommandLineParser in the constructor, then answers
 * questions about them once parse() has run. Each dictation control pairs an option with the name
 * of a method to ask of the running copy, and controlMethod() picks one of those names.
 * withoutPlatform() works on the raw argv alone, so it can run before any application object
 * exists.
 */
#include "app/CommandLine.h"

#include <cstring>

// m_help is taken from m_parser, which works only because the class declares m_parser first, so it
// is built first; the third argument given to m_platform makes that option take a value.
CommandLine::CommandLine()
    : m_help(m_parser.addHelpOption()),
      m_exitAfterLaunch(QStringLiteral("exit-after-launch"),
                        QStringLiteral("Start up, then quit (a smoke test).")),
      m_simulated(QStringLiteral("simulated-desktop"),
                  QStringLiteral("Run on a simulated keyboard, clipboard and microphone (for "
                                 "working on the program without a desktop).")),
      m_afterRestart(QStringLiteral("after-restart"),
                     QStringLiteral("Wait until the running copy has quit, then take its place.")),
      m_platform(QStringLiteral("platform"),
                 QStringLiteral("Run on this desktop instead of the session's own: x11 or "
                                "wayland."),
                 QStringLiteral("desktop")) {
    // The order of this list matters: controlMethod() lets a later entry win, so --start --stop,
    // given in either order, asks for StopDictation.
    m_controls = {
        {QCommandLineOption(QStringLiteral("show"),
                            QStringLiteral("Show the main window of the running copy (what a "
                                           "second start does anyway).")),
         QStringLiteral("ShowMainWindow")},
        {QCommandLineOption(QStringLiteral("start"), QStringLiteral("Start a dictation.")),
         QStringLiteral("StartDictation")},
        {QCommandLineOption(QStringLiteral("stop"),
                            QStringLiteral("Stop the dictation and insert its text.")),
         QStringLiteral("StopDictation")},
        {QCommandLineOption(QStringLiteral("cancel"), QStringLiteral("Cancel the dictation.")),
         QStringLiteral("CancelDictation")},
        {QCommandLineOption(QStringLiteral("toggle"),
                            QStringLiteral("Start a dictation, or stop the one that runs.")),
         QStringLiteral("ToggleDictation")},
    };
    // Options count only if they are added before parse(), which is why every option is added
    // here.
    m_parser.addOption(m_exitAfterLaunch);
    m_parser.addOption(m_simulated);
    m_parser.addOption(m_afterRestart);
    m_parser.addOption(m_platform);
    for (const Control& control : m_controls) {
        m_parser.addOption(control.option);
    }
}

bool CommandLine::parse(const QStringList& arguments) {
    return m_parser.parse(arguments);
}

// With none of the controls set, the result stays ShowMainWindow; the loop never breaks, so the
// last set entry in m_controls decides.
QString CommandLine::controlMethod() const {
    QString method = QStringLiteral("ShowMainWindow");
    for (const Control& control : m_controls) {
        if (m_parser.isSet(control.option)) {
            method = control.method;
        }
    }
    return method;
}

std::vector<char*> CommandLine::withoutPlatform(int argc, char** argv) {
    std::vector<char*> kept;
    for (int i = 0; i < argc; ++i) {
        const char* argument = argv[i];
        // Both spellings take the next argument as their value; when --platform is the last
        // argument, skipping past it simply ends the loop.
        if (std::strcmp(argument, "--platform") == 0 || std::strcmp(argument, "-platform") == 0) {
            ++i;  // and its value
            continue;
        }
        // 11 is the length of "--platform=", so a value joined by = is dropped together with the
        // option.
        if (std::strncmp(argument, "--platform=", 11) == 0) {
            continue;
        }
        kept.push_back(argv[i]);
    }
    // The list ends with a null pointer like argv itself, so the count to pass on is size() - 1;
    // only pointers are kept, and the strings still belong to argv.
    kept.push_back(nullptr);
    return kept;
}
