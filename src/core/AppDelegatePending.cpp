// The saved recordings: the menu item that offers them, and the loop that transcribes them
// later onto the clipboard.
#include <QTextBoundaryFinder>
#include <QUuid>
#include <cmath>

#include "AppDelegate.h"
#include "platform/Clock.h"
#include "platform/DesktopWording.h"
#include "platform/NetworkPath.h"
#include "platform/Pasteboard.h"
#include "platform/UserNotifications.h"
#include "ports/MainWindowPort.h"
#include "ports/OverlayPort.h"
#include "ports/StatusMenuPort.h"
#include "service/AccountPort.h"
#include "service/Backend.h"
#include "service/Settings.h"
#include "service/SettingsSyncPort.h"
#include "service/Transcriber.h"
#include "service/UsageEventsPort.h"

namespace {

// Time between automatic retries, passed to the repeating timer.
constexpr double retryInterval = 300;
constexpr double networkSettleDelay = 2;
// Notification previews stop after this many grapheme clusters.
constexpr int notificationPreviewLength = 140;

/// The first characters of the text as the user sees them, never half an emoji.
QString preview(const QString& text, int characters) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // Each step moves past one user-visible character, and a shorter text comes back whole; with a
    // limit of 2, a flag emoji then "ab" yields the flag and "a".
    for (int i = 0; i < characters; ++i) {
        if (finder.toNextBoundary() < 0) {
            return text;
        }
    }
    return text.left(finder.position());
}

}  // namespace

void AppDelegate::watchForPendingRetries() {
    // UniqueConnection keeps repeated calls from wiring the handler twice, and the current path is
    // applied right away.
    connect(&m_platform.network, &NetworkPath::changed, this, &AppDelegate::networkPathChanged,
            Qt::UniqueConnection);
    networkPathChanged(m_platform.network.isSatisfied());
    m_pendingTimer =
        m_platform.clock.repeating(retryInterval, this, [this] { retryPending(false); });
    // The first retry runs at once instead of waiting a full interval.
    retryPending(false);
}

void AppDelegate::networkPathChanged(bool satisfied) {
    if (!satisfied) {
        m_isOnline = false;
        return;
    }
    // Only the change from offline to online triggers a retry; a repeated satisfied report while
    // online does nothing.
    const bool wasOnline = std::exchange(m_isOnline, true);
    if (!wasOnline) {
        retryAfterNetworkReturn();
    }
}

QCoro::Task<> AppDelegate::retryAfterNetworkReturn() {
    QPointer<AppDelegate> self(this);
    // A path that just came back often needs a moment before requests get through.
    co_await m_platform.clock.sleep(networkSettleDelay);
    if (!self) {
        co_return;
    }
    retryPending(false);
    co_await m_parts.settingsSync.sync();
}

void AppDelegate::retryPending(bool manual) {
    // One run at a time, and none while a recording is in progress.
    if (m_isRetryingPending || m_isRecording) {
        return;
    }
    QList<PendingRecordings::Item> items = m_pending.all();
    // The menu count is refreshed before any early return, so an empty folder clears the item.
    showPendingCount(items.size());
    if (items.isEmpty()) {
        return;
    }
    if (!m_parts.account.isSignedIn()) {
        if (manual) {
            m_parts.overlay.showMessage(
                QStringLiteral("Sign in to Voxlin to transcribe saved recordings"));
            m_parts.mainWindow.show(MainSection::home);
        }
        return;
    }
    // A manual run proceeds offline and shows progress; an automatic one gives up when offline.
    // The busy flag is set before the task starts, so overlapping calls return early.
    if (manual) {
        m_isRetryingPending = true;
        m_parts.overlay.setWorking(QStringLiteral("Transcribing saved…"));
    } else {
        if (!m_isOnline) {
            return;
        }
        m_isRetryingPending = true;
    }
    transcribePending(std::move(items), m_settings.languageCode(), m_settings.keywords(),
                      m_settings.cleanupModel(), manual);
}

QCoro::Task<> AppDelegate::transcribePending(QList<PendingRecordings::Item> items, QString language,
                                             QStringList terms, QString model, bool manual) {
    QPointer<AppDelegate> self(this);
    QStringList results;
    std::optional<Error> lastError;
    for (const PendingRecordings::Item& item : items) {
        // The rewrite model goes to the transcriber only for prompt-mode items or when cleanup is
        // on.
        const bool rewriteModel = item.promptMode || m_settings.cleanupEnabled();
        Result<QString> transcript = co_await m_parts.transcriber.transcribe(
            item.path, language, terms,
            rewriteModel ? std::optional<QString>(model) : std::nullopt);
        if (!self) {
            co_return;
        }
        if (!transcript) {
            lastError = transcript.error();
            break;  // this one and the later ones wait for the next run
        }
        // The recording is removed as soon as its transcript arrives, before cleaning, so a failed
        // clean keeps the raw text instead of sending the audio again.
        PendingRecordings::remove(item);
        const QDateTime now = m_platform.clock.wallTime();
        m_parts.events.record(
            AppEventName::savedDictationTranscribed,
            {{QStringLiteral("waited_seconds"), std::round(item.date.msecsTo(now) / 1000.0)},
             {QStringLiteral("manual"), manual}},
            now);
        QString text = transcript.value();
        // An empty transcript still removes the recording but adds nothing to the clipboard.
        if (text.isEmpty()) {
            continue;
        }
        std::optional<TextCleaner::Mode> mode;
        if (item.promptMode) {
            mode = TextCleaner::Mode::prompt;
        } else if (m_settings.cleanupEnabled()) {
            mode = TextCleaner::Mode::cleanup;
        }
        if (mode) {
            Result<QString> cleaned = co_await m_parts.backend.clean(text, *mode, false, model);
            if (!self) {
                co_return;
            }
            if (cleaned) {
                text = cleaned.value();
            }
        }
        results.append(text);
    }
    updatePendingItem();

    if (!results.isEmpty()) {
        // The account is refreshed before the clipboard is set, and only when something was
        // transcribed.
        co_await m_parts.account.refresh();
        if (!self) {
            co_return;
        }
        // Texts are joined with a blank line and replace the clipboard contents.
        const QString joined = results.join(QStringLiteral("\n\n"));
        m_lastTranscript = joined;
        m_parts.statusMenu.enableCopyLast();
        m_platform.pasteboard.clearContents();
        m_platform.pasteboard.setString(joined);
        // One result reads "A saved dictation"; three read "3 saved dictations".
        const QString phrase = results.size() == 1 ? QStringLiteral("A saved dictation")
                                                   : QString::number(results.size()) +
                                                         QStringLiteral(" saved dictations");
        notify(phrase + QStringLiteral(" transcribed"),
               DesktopWording::adapt(QStringLiteral("Copied to the clipboard. Paste it with ⌘V.")) +
                   QLatin1Char('\n') + preview(joined, notificationPreviewLength));
        if (manual) {
            m_parts.overlay.showMessage(phrase + QStringLiteral(" copied to the clipboard"));
        }
    } else if (manual) {
        // A manual run with nothing to show reports the last error, or "Nothing to transcribe"
        // when no transcript failed, such as when every one came back empty.
        m_parts.overlay.showMessage(lastError ? QStringLiteral("Still couldn't transcribe. ") +
                                                    lastError->description
                                              : QStringLiteral("Nothing to transcribe"));
    }
    // Reached only while the delegate lives; it lets retryPending start again.
    m_isRetryingPending = false;
}

void AppDelegate::updatePendingItem() {
    showPendingCount(m_pending.all().size());
}

void AppDelegate::showPendingCount(qsizetype count) {
    // Singular for one; any other count, zero included, takes the plural, and the item is marked
    // available only above zero.
    const QString title = count == 1 ? QStringLiteral("Transcribe 1 saved recording")
                                     : QStringLiteral("Transcribe %1 saved recordings").arg(count);
    m_parts.statusMenu.setPendingItem(title, count > 0);
}

void AppDelegate::notify(const QString& title, const QString& body) {
    QPointer<AppDelegate> self(this);
    // Authorization is asked for every notification, and each one posted gets a fresh random id.
    m_platform.notifications.requestAuthorization([self, title, body](bool granted) {
        if (self && granted) {
            self->m_platform.notifications.post(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                                title, body);
        }
    });
}
