// The recording lifecycle of the controller.
#include <QFile>

#include "AppDelegate.h"
#include "AudioRecorder.h"
#include "KeystrokeCatcher.h"
#include "RecordingLimit.h"
#include "TextInserter.h"
#include "platform/AudioInput.h"
#include "platform/Clock.h"
#include "platform/DesktopWording.h"
#include "platform/Log.h"
#include "platform/Pasteboard.h"
#include "platform/UserNotifications.h"
#include "platform/Workspace.h"
#include "ports/MainWindowPort.h"
#include "ports/OverlayPort.h"
#include "ports/PolisherPort.h"
#include "ports/StatusMenuPort.h"
#include "service/AccountPort.h"
#include "service/UsageEventsPort.h"

namespace {

// How long before the longest length the user is told.
constexpr int limitNoticeSeconds = 15;

// Any status other than Authorized or NotDetermined is reported as "denied".
QString microphoneWord(AudioInput::Authorization status) {
    switch (status) {
        case AudioInput::Authorization::Authorized:
            return QStringLiteral("granted");
        case AudioInput::Authorization::NotDetermined:
            return QStringLiteral("not_asked");
        default:
            return QStringLiteral("denied");
    }
}

}  // namespace

// The checks run in order: busy, signed in, microphone access, recorder start. Each refusal
// returns before any state changes, so nothing is left half-started.
void AppDelegate::startRecording(bool promptMode) {
    if (m_isRecording || m_parts.polisher.isRunning()) {
        return;
    }
    if (!m_parts.account.isSignedIn()) {
        m_parts.overlay.showMessage(QStringLiteral("Sign in to Voxlin to dictate"));
        m_parts.mainWindow.show(MainSection::home);
        return;
    }
    // Permissions are refreshed before the authorization is read, so the events report matches
    // what is checked next.
    m_parts.events.checkPermissions();
    const auto status = m_platform.audio.authorization();
    if (status != AudioInput::Authorization::Authorized) {
        m_parts.events.record(AppEventName::dictationBlocked,
                              {{QStringLiteral("reason"), QStringLiteral("no_microphone")},
                               {QStringLiteral("microphone"), microphoneWord(status)}},
                              m_platform.clock.wallTime());
        m_parts.overlay.showMessage(
            DesktopWording::adapt(QStringLiteral("Allow microphone access in System Settings")));
        m_platform.workspace.openSettingsPane(Workspace::SettingsPane::Microphone);
        return;
    }
    // An error in the Voxlin domain, such as the recorder's code 1 when capture is refused, is
    // reported as stage "record". An error from any other domain is reported as "create".
    if (auto error = m_parts.recorder.start()) {
        m_parts.events.record(
            AppEventName::recordingFailed,
            {{QStringLiteral("reason"), QStringLiteral("start_failed")},
             {QStringLiteral("stage"), error->domain == Error::voxlinDomain
                                           ? QStringLiteral("record")
                                           : QStringLiteral("create")},
             {QStringLiteral("error_code"), static_cast<double>(error->code)},
             {QStringLiteral("has_microphone"), m_platform.audio.hasDefaultDevice()}},
            m_platform.clock.wallTime());
        m_parts.overlay.showMessage(error->description);
        return;
    }
    // State is set only after the recorder has started, so a failed start leaves m_isRecording
    // false.
    m_isRecording = true;
    // Each recording gets a new serial. Pipelines and pill messages compare the serial they
    // captured with this one to learn whether the pill still belongs to them.
    ++m_recordingSerial;
    // The paste will save the user's clipboard: a slow owner is read meanwhile, not then.
    m_platform.pasteboard.prefetch();
    m_retry.setRecording(true);
    m_recordingStarted = m_platform.clock.now();
    // Typing during the recording is caught here. stopRecorder later hands it to the pipeline,
    // which puts it ahead of the dictated text.
    m_parts.keystrokes.start();
    m_insertions.setKeyboardCaught(true);
    playSound(QStringLiteral("Tink"));
    m_recordingPromptMode = promptMode;
    setIcon(true, promptMode);
    m_parts.overlay.show(promptMode);
    // Reads the level 24 times a second, about every 42 ms. Each reading also raises the
    // recorder's peak, so the peak only covers moments this timer sampled.
    m_meterTimer = m_platform.clock.repeating(
        1.0 / 24, this, [this] { m_parts.overlay.pushLevel(m_parts.recorder.level()); });
    // This notice fires limitNoticeSeconds (15) before the timer that ends the recording.
    m_limitNotice =
        m_platform.clock.singleShot(maxRecordingSeconds - limitNoticeSeconds, this, [this] {
            m_parts.overlay.showNotice(
                QStringLiteral("Recording stops in %1 seconds").arg(limitNoticeSeconds));
        });
    // The service refuses longer recordings: ending here keeps what was said.
    m_limitEnd = m_platform.clock.singleShot(maxRecordingSeconds, this,
                                             [this] { finishRecording(m_recordingPromptMode); });
    // Moves the state to recording, or to prompt when promptMode is set.
    updateState();
}

// A running polisher is told about a mode change, and its request in flight is cancelled. A call
// with the same mode leaves the polisher alone. During a recording, the new mode is the one
// finishRecording will use.
void AppDelegate::setPromptMode(bool on) {
    if (m_parts.polisher.isRunning() && m_parts.polisher.promptMode() != on) {
        m_parts.polisher.setPromptMode(on);
        m_parts.polisher.cancelRequest();
    }
    if (m_isRecording) {
        m_recordingPromptMode = on;
        m_parts.overlay.setPromptMode(on);
        setIcon(true, on);
    }
    updateState();
}

// The timers and icon are reset even when nothing is recording, so a stray call still clears them.
// In that case it returns nothing.
std::optional<Recording> AppDelegate::stopRecorder() {
    m_meterTimer.reset();
    m_limitNotice.reset();
    m_limitEnd.reset();
    setIcon(false, false);
    if (!m_isRecording) {
        return std::nullopt;
    }
    m_isRecording = false;
    m_retry.setRecording(false);
    // The caught typing is collected before the keyboard is released.
    m_typedWhileRecording = m_parts.keystrokes.stop();
    // What earlier dictations could not paste while the keyboard was caught goes out now,
    // ahead of this one's text.
    m_insertions.setKeyboardCaught(false);
    // Returns nothing when the recorder itself is idle, even if m_isRecording was true.
    return m_parts.recorder.stop();
}

void AppDelegate::startDictation() {
    startRecording(false);  // no Shift to read: a plain dictation
}

void AppDelegate::stopDictation() {
    finishRecording(m_recordingPromptMode);
}

void AppDelegate::cancelDictation() {
    cancelRecording();
}

// Stopping uses the mode of the running recording. Starting always uses plain dictation.
void AppDelegate::toggleDictation() {
    if (m_isRecording) {
        stopDictation();
    } else {
        startDictation();
    }
}

// Recording outranks polishing, and polishing outranks working. Working covers pipelines in flight
// or insertions still waiting. stateChanged is emitted only when the state actually changes.
void AppDelegate::updateState() {
    DictationState state = DictationState::idle;
    if (m_isRecording) {
        state = m_recordingPromptMode ? DictationState::prompt : DictationState::recording;
    } else if (m_parts.polisher.isRunning()) {
        state = DictationState::polishing;
    } else if (m_pipelines > 0 || m_insertions.waiting() > 0) {
        state = DictationState::working;
    }
    if (state != m_state) {
        m_state = state;
        emit stateChanged(state);
    }
}

// The recording file is deleted, but text typed during it is still inserted, so no keystrokes are
// lost.
void AppDelegate::cancelRecording() {
    auto recording = stopRecorder();
    if (!recording) {
        return;
    }
    QFile::remove(recording->path);
    m_parts.overlay.hide(0);
    updateState();
    insertTyped();
}

// recoverOrphans returns files oldest first, so they are saved for retry in that order. All are
// saved as plain dictations, since their mode is not known.
void AppDelegate::recoverRecordings() {
    // A run that ended before a recording's text was delivered left its file behind.
    const QStringList orphans = AudioRecorder::recoverOrphans(m_platform.paths);
    for (const QString& path : orphans) {
        m_retry.recordings().save(path, false);
    }
    if (!orphans.isEmpty()) {
        qCInfo(logGeneral) << "recovered" << orphans.size() << "recordings of an earlier run";
    }
}

// The serial check stops the posted finish from ending a newer recording that started before its
// turn came.
void AppDelegate::recordingWriteFailed(const QString& reason) {
    // Ends the recording with what the file took, on the next turn: this arrives from inside
    // the capture's delivery, which stopping the capture would pull out from under it.
    const quint64 serial = m_recordingSerial;
    m_platform.clock.post(this, [this, serial] {
        if (m_isRecording && serial == m_recordingSerial) {
            finishRecording(m_recordingPromptMode);
        }
    });
    // The notification is posted at once, while the finish waits for the next turn.
    m_platform.notifications.post(
        QStringLiteral("recording-write-failed"), QStringLiteral("Recording stopped"),
        QStringLiteral("Couldn't write the recording (%1). What was recorded is kept.")
            .arg(reason));
}

// The exchange empties the buffer, so the same text is never inserted twice.
void AppDelegate::insertTyped() {
    if (!m_typedWhileRecording.isEmpty()) {
        m_insertions.insert(std::exchange(m_typedWhileRecording, QString()));
    }
}
