// What becomes of a finished recording: transcription, rewriting, insertion, or saving it for
// a later try.
#include <QFile>
#include <QScopeGuard>
#include <cmath>

#include "AppDelegate.h"
#include "RewriteMode.h"
#include "TextInserter.h"
#include "platform/Clock.h"
#include "platform/DesktopWording.h"
#include "platform/Log.h"
#include "platform/UserNotifications.h"
#include "platform/Workspace.h"
#include "ports/MainWindowPort.h"
#include "ports/OverlayPort.h"
#include "ports/StatusMenuPort.h"
#include "service/AccountPort.h"
#include "service/AppEvents.h"
#include "service/Backend.h"
#include "service/Settings.h"
#include "service/Transcriber.h"
#include "service/UsageEventsPort.h"

namespace {

// Shorter recordings, or ones never louder than this level, hold no speech.
constexpr double minimumDuration = 0.4;
constexpr double minimumPeakLevel = 0.15;
const QString extendedModel = QStringLiteral("extended");

/// Rounded to the given number of decimals, halves away from zero.
double rounded(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

}  // namespace

void AppDelegate::finishRecording(bool promptMode) {
    traceMark("release handled");
    auto recording = stopRecorder();
    if (!recording) {
        return;
    }
    if (!(recording->duration >= minimumDuration && recording->peakLevel > minimumPeakLevel)) {
        playSound(QStringLiteral("Pop"));
        reportEmpty(*recording);
        QFile::remove(recording->path);
        m_parts.overlay.hide(0);
        updateState();
        insertTyped();
        return;
    }
    ++m_pipelines;
    updateState();
    QString typed = std::exchange(m_typedWhileRecording, QString());
    // Where the text goes: the window in front as the hold ends, not where the focus is later.
    InsertionTarget target = InsertionTarget::current(m_platform.workspace);
    DictationSettings snapshot{m_settings.languageCode(), m_settings.keywords(),
                               m_settings.cleanupModel(),
                               promptMode || m_settings.cleanupEnabled()};
    // The task starts on the next turn, so the hotkey is free again before any of its work.
    m_platform.clock.post(this, [this, recording = *recording, typed = std::move(typed), promptMode,
                                 snapshot = std::move(snapshot), serial = m_recordingSerial,
                                 target = std::move(target)] {
        runPipeline(recording, typed, promptMode, snapshot, serial, target);
    });
}

void AppDelegate::reportEmpty(const Recording& recording) {
    const double held = m_platform.clock.now() - m_recordingStarted;
    QString reason;
    if (recording.duration < minimumDuration) {
        if (held < 1.0) {
            return;  // a brief tap
        }
        reason = QStringLiteral("no_audio");
    } else if (recording.duration >= 1.0 && recording.peakDecibels < -90) {
        reason = QStringLiteral("no_signal");
    } else if (recording.duration >= 3.0) {
        reason = QStringLiteral("too_quiet");
    } else {
        return;
    }
    m_parts.events.record(AppEventName::recordingFailed,
                          {{QStringLiteral("reason"), reason},
                           {QStringLiteral("held_seconds"), rounded(held, 1)},
                           {QStringLiteral("peak_level"), rounded(recording.peakLevel, 2)}},
                          m_platform.clock.wallTime());
}

QCoro::Task<> AppDelegate::runPipeline(Recording recording, QString typed, bool promptMode,
                                       DictationSettings snapshot, quint64 serial,
                                       InsertionTarget target) {
    QPointer<AppDelegate> self(this);
    const auto finished = qScopeGuard([self] {
        if (self) {
            --self->m_pipelines;
            self->updateState();
        }
    });
    // The task runs until its upload is out; the sound and the pill's word cost a few
    // milliseconds of this thread and come after it.
    QCoro::Task<Result<QString>> transcription = m_parts.transcriber.transcribe(
        recording.path, snapshot.language, snapshot.terms,
        snapshot.cleanup ? std::optional<QString>(snapshot.model) : std::nullopt);
    playSound(QStringLiteral("Pop"));
    if (ownsPill(serial)) {
        m_parts.overlay.setWorking(QStringLiteral("Transcribing…"));
    }
    Result<QString> transcript = co_await std::move(transcription);
    if (!self) {
        co_return;
    }
    if (!transcript) {
        saveForLater(recording, promptMode, typed, transcript.error(), serial, target);
        co_return;
    }
    const QString text = transcript.value();
    // An extended rewrite uses up the allowance, so the account is reloaded after it instead.
    const bool refreshAfterRewrite = snapshot.cleanup && snapshot.model == extendedModel;
    if (text.isEmpty()) {
        m_parts.account.refresh();
        QFile::remove(recording.path);
        hidePill(serial);
        if (!typed.isEmpty()) {
            m_insertions.insert(typed, {}, target);
        }
        co_return;
    }

    const std::optional<TextCleaner::Mode> mode = rewriteMode(promptMode, m_settings);
    // The rewrite's request leaves first; the account's reload and the pill's word follow.
    std::optional<QCoro::Task<Result<QString>>> rewriting;
    if (mode) {
        rewriting.emplace(m_parts.backend.clean(text, *mode, false, snapshot.model));
    }
    if (!refreshAfterRewrite) {
        m_parts.account.refresh();
    }
    if (mode && ownsPill(serial)) {
        m_parts.overlay.setWorking(*mode == TextCleaner::Mode::prompt
                                       ? QStringLiteral("Writing prompt…")
                                       : QStringLiteral("Polishing…"));
    }
    QString result = text;
    std::optional<Error> rewriteError;
    if (rewriting) {
        Result<QString> cleaned = co_await std::move(*rewriting);
        if (!self) {
            co_return;
        }
        if (cleaned) {
            result = cleaned.value();
        } else {
            rewriteError = cleaned.error();
        }
    }
    if (refreshAfterRewrite) {
        co_await m_parts.account.refresh();
        if (!self) {
            co_return;
        }
    }

    hidePill(serial);
    const QString combined = combine(typed, result);
    m_lastTranscript = combined;
    m_parts.statusMenu.enableCopyLast();
    const std::optional<QString> rewriteNote =
        rewriteError
            ? std::optional<QString>((promptMode ? QStringLiteral("Inserted as spoken. ")
                                                 : QStringLiteral("Inserted unpolished. ")) +
                                     rewriteError->description)
            : std::nullopt;
    using Delivery = InsertionGate::Delivery;
    // The recording stays until its text is out: if the program ends before, the next start
    // finds the file and transcribes it again.
    const auto delivered = [self, promptMode, serial, rewriteNote,
                            path = recording.path](Delivery delivery) {
        QFile::remove(path);
        if (!self) {
            return;
        }
        if (delivery == Delivery::copied) {
            // The focus moved on: typing into whatever is in front now could run a command.
            self->showPipelineMessage(
                serial, DesktopWording::adapt(
                            promptMode ? QStringLiteral("Prompt copied. Paste it with ⌘V.")
                                       : QStringLiteral("Text copied. Paste it with ⌘V.")));
            return;
        }
        if (delivery == Delivery::failed) {
            // Never a silent loss: the text is still the last one, for the menu's copy.
            self->showPipelineMessage(serial, QStringLiteral("Couldn't paste the text. Copy it "
                                                             "with “Copy last transcription” "
                                                             "in the menu."));
            return;
        }
        self->m_parts.events.dictationTyped(promptMode);
        if (rewriteNote) {
            self->showPipelineMessage(serial, *rewriteNote);
        }
    };
    m_insertions.insert(combined, delivered, target);
}

void AppDelegate::saveForLater(const Recording& recording, bool promptMode, const QString& typed,
                               const Error& error, quint64 serial, const InsertionTarget& target) {
    if (!typed.isEmpty()) {
        m_insertions.insert(typed, {}, target);
    }
    const bool saved = m_retry.recordings().save(recording.path, promptMode);
    const auto waiting = m_retry.recordings().all().size();
    AppEventProperties properties = AppEvents::reason(error);
    properties.insert(QStringLiteral("saved"), saved);
    properties.insert(QStringLiteral("audio_seconds"), rounded(recording.duration, 1));
    properties.insert(QStringLiteral("waiting"), static_cast<double>(waiting));
    m_parts.events.record(AppEventName::dictationSavedForLater, properties,
                          m_platform.clock.wallTime());
    if (!saved) {
        // Deleting it would lose the dictation for good; where it is, it can still be found.
        qCWarning(logGeneral).noquote()
            << "Voxlin: couldn't save the recording for later; it stays at" << recording.path;
        showPipelineMessage(serial, error.description);
        return;
    }
    m_retry.showCount(waiting);
    // Asked now, so the notification of a later run needs no question.
    m_platform.notifications.requestAuthorization([](bool) {});
    if (error.is(Error::voxlinDomain, 401)) {
        showPipelineMessage(serial,
                            error.description + QStringLiteral(" Your recording is saved."));
        refreshAndShowAccount();
        return;
    }
    showPipelineMessage(
        serial,
        QStringLiteral("Saved for later, will transcribe when back online. ") + error.description);
}

bool AppDelegate::ownsPill(quint64 serial) const {
    return serial == m_recordingSerial;
}

void AppDelegate::hidePill(quint64 serial) {
    if (ownsPill(serial)) {
        m_parts.overlay.hide(0);
    }
}

void AppDelegate::showPipelineMessage(quint64 serial, const QString& message) {
    // A later recording keeps its pill; an older dictation's news shows only when none runs.
    if (ownsPill(serial) || !m_isRecording) {
        m_parts.overlay.showMessage(message);
    }
}

QString AppDelegate::combine(const QString& typed, const QString& dictated) {
    if (typed.isEmpty()) {
        return dictated;
    }
    return typed.back().isSpace() ? typed + dictated : typed + QLatin1Char(' ') + dictated;
}
