#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>
#include <vector>

// The program's options, read before any application object exists: which desktop to run on
// decides which one to build.
class CommandLine {
public:
    CommandLine();

    /// Reads the arguments (the program's name first); false with errorText() when they are wrong.
    bool parse(const QStringList& arguments);
    QString errorText() const { return m_parser.errorText(); }
    /// Prints the help and exits; needs the application object.
    [[noreturn]] void showHelp() { m_parser.showHelp(0); }

    bool helpRequested() const { return m_parser.isSet(m_help); }
    bool simulated() const { return m_parser.isSet(m_simulated); }
    bool exitAfterLaunch() const { return m_parser.isSet(m_exitAfterLaunch); }
    bool afterRestart() const { return m_parser.isSet(m_afterRestart); }
    /// The desktop asked for with --platform; empty for the session's own.
    QString platform() const { return m_parser.value(m_platform); }
    /// The control method a start asks of the running copy (showing its window by default).
    QString controlMethod() const;

    /// argv without --platform and its value, which Qt would take for a plug-in name.
    static std::vector<char*> withoutPlatform(int argc, char** argv);

private:
    struct Control {
        QCommandLineOption option;
        QString method;
    };

    QCommandLineParser m_parser;
    QCommandLineOption m_help;
    QCommandLineOption m_exitAfterLaunch;
    QCommandLineOption m_simulated;
    QCommandLineOption m_afterRestart;
    QCommandLineOption m_platform;
    std::vector<Control> m_controls;
};
