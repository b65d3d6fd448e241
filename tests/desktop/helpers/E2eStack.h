#pragma once

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "HelperProcess.h"
#include "RecordingProxy.h"

class AtspiAccessibility;

// The real application and the reference service inside the desktop session: the service on
// a free loopback port with scripted engines, a user signed in beforehand through the
// service's local identity (the application then finds the sign-in in its secrets file, as on
// a desktop without a keyring), and the application pointed at the service, through a
// recording proxy, by its information file. Everything started here is stopped by its pid.
class E2eStack {
public:
    struct Programs {
        QString application;
        QString service;
        QString signIn;
        QString infoTemplate;  // the information file the application installs
    };

    explicit E2eStack(Programs programs);
    ~E2eStack();

    /// Starts the service and the proxy, signs the user in and writes the information file;
    /// empty on success, else the step that failed. Without recordRequests the application
    /// talks to the service directly (for timing).
    QString startService(bool recordRequests = true);
    /// Starts the application and waits until its hotkeys are ready and it has fetched the
    /// user's settings; empty on success, else the step that failed.
    QString startApplication();
    /// Stops the application by its pid.
    void stopApplication();
    /// Starts the application once more with the arguments, as the user would while it runs,
    /// and returns its exit code once it has ended; none when it did not end in time.
    std::optional<int> startAgain(const QStringList& arguments);
    HelperProcess* application() const { return m_application.get(); }
    /// Closes the application's main window as the user would (Alt+F4, which the window
    /// manager turns into a polite close) when one is shown. None when no window was shown,
    /// else whether it is gone from the screen afterwards.
    std::optional<bool> closeMainWindow();
    /// Milliseconds from the last application start until its hotkeys were ready.
    qint64 hotkeysReadyMs() const { return m_hotkeysReadyMs; }
    /// The requests the application sent, when they are recorded.
    RecordingProxy* proxy() const { return m_proxy.get(); }

    /// The texts the scripted engines answer from now on; a list is answered in turn.
    void scriptTranscription(const QString& text) { scriptTranscription(QStringList{text}); }
    void scriptRewrite(const QString& text) { scriptRewrite(QStringList{text}); }
    void scriptTranscription(const QStringList& texts);
    void scriptRewrite(const QStringList& texts);
    /// How many lines of the service's log start with the request, e.g. "POST /transcribe 200".
    qsizetype served(const QString& request) const;
    /// The service's handling time of its last request of that kind, in milliseconds.
    std::optional<int> lastServiceMs(const QString& request) const;
    /// When the service answered its last request of that kind (its log's time stamp).
    std::optional<QDateTime> lastServiceTime(const QString& request) const;

    /// True while some program records from the virtual microphone.
    static bool isRecording();
    /// True while the application says it records a dictation: it holds the keyboard by then
    /// (its capture shows a moment earlier).
    static bool holdsKeyboard();
    /// Plays an audio file into the virtual microphone to its end (event loop kept running).
    static bool play(const QString& file);
    /// Writes synthetic speech of the text to a WAV file.
    static bool synthesize(const QString& text, const QString& file);
    /// The text of the focused element of the application with this pid, read through the
    /// accessibility bus; none when it cannot be read.
    std::optional<QString> focusedText(qint64 pid);
    /// The same element's length in characters (a cheaper read).
    std::optional<qint64> focusedLength(qint64 pid);

    QString scratchPath(const QString& name) const { return m_scratch.filePath(name); }

private:
    QString serviceLine(const QString& request) const;
    template <typename T>
    std::optional<T> readFocused(qint64 pid, const QString& attribute);

    Programs m_programs;
    QTemporaryDir m_scratch;
    std::unique_ptr<HelperProcess> m_service;
    std::unique_ptr<RecordingProxy> m_proxy;
    std::unique_ptr<HelperProcess> m_application;
    QStringList m_earlierApplicationLines;  // of the copies stopped before
    std::unique_ptr<AtspiAccessibility> m_accessibility;
    QString m_publishableKey;
    qint64 m_hotkeysReadyMs = 0;
};
