/*
 * Transcribes saved recordings later and puts the joined text on the clipboard, deleting each file
 * only once its text is there. watch() seeds the online state, starts the repeating timer and runs
 * once. A return of the network brings a delayed run and a settings sync, and the status menu
 * brings manual runs. retry() checks the guards and the account, then starts the transcribe()
 * coroutine, which keeps m_isRetrying set until it ends, so runs never overlap.
 */
#include "PendingRetry.h"

#include <QPointer>
#include <QUuid>
#include <cmath>

#include "RewriteMode.h"
#include "TextInserter.h"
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
#include "service/Graphemes.h"
#include "service/Settings.h"
#include "service/SettingsSyncPort.h"
#include "service/Transcriber.h"
#include "service/UsageEventsPort.h"

namespace {

// The service's refusals that no later try changes (too long, too large, a language or a file
// it does not take); sign-in, time-outs and rate limits pass.
bool refusedForGood(const Error& error) {
    // Only errors in the service's own domain count: 413 qualifies, while 401, 408, 429 and any
    // 500 leave the recording queued for the next run.
    return error.domain == Error::voxlinDomain && error.code >= 400 && error.code < 500 &&
           error.code != 401 && error.code != 408 && error.code != 429;
}

constexpr double retryInterval = 300;
constexpr double networkSettleDelay = 2;
constexpr int notificationPreviewLength = 140;
// How long before a saved recording expires the user hears of it.
constexpr double expiryNotice = 24 * 3600;

}  // namespace

PendingRetry::PendingRetry(Platform platform, Settings& settings, AppDelegateParts parts,
                           QObject* parent)
    : QObject(parent),
      m_platform(platform),
      m_settings(settings),
      m_parts(parts),
      m_pending(platform.paths, platform.clock) {}

PendingRetry::~PendingRetry() = default;

void PendingRetry::watch() {
    connect(&m_platform.network, &NetworkPath::changed, this, &PendingRetry::networkPathChanged,
            Qt::UniqueConnection);
    // Seeds m_isOnline with the current state; since it starts true, an online path at launch does
    // not also start the delayed network-return run.
    networkPathChanged(m_platform.network.isSatisfied());
    m_timer = m_platform.clock.repeating(retryInterval, this, [this] { retry(false); });
    retry(false);
}

// Only a change from offline to online starts a delayed run; repeated online reports while already
// online do nothing.
void PendingRetry::networkPathChanged(bool satisfied) {
    if (!satisfied) {
        m_isOnline = false;
        return;
    }
    const bool wasOnline = std::exchange(m_isOnline, true);
    if (!wasOnline) {
        retryAfterNetworkReturn();
    }
}

QCoro::Task<> PendingRetry::retryAfterNetworkReturn() {
    QPointer<PendingRetry> self(this);
    // A path that just came back often needs a moment before requests get through.
    co_await m_platform.clock.sleep(networkSettleDelay);
    // The object may be gone after the sleep; nothing of it is touched then.
    if (!self) {
        co_return;
    }
    retry(false);
    co_await m_parts.settingsSync.sync();
}

void PendingRetry::retry(bool manual) {
    // A run or a recording in progress makes this a no-op, even for a manual request, which then
    // shows nothing.
    if (m_isRetrying || m_recording) {
        return;
    }
    // Expiry runs first so that recordings it deletes are not counted or transcribed.
    announceExpiry();
    QList<PendingRecordings::Item> items = m_pending.all();
    showCount(items.size());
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
    // Manual runs skip the online check; automatic ones return while offline before setting
    // m_isRetrying, so the flag is set only when transcribe() will clear it.
    if (manual) {
        m_isRetrying = true;
        m_parts.overlay.setWorking(QStringLiteral("Transcribing saved…"));
    } else {
        if (!m_isOnline) {
            return;
        }
        m_isRetrying = true;
    }
    // Language, keywords and model are read now and copied into the coroutine; whether clean-up is
    // on is read again for each item.
    transcribe(std::move(items), m_settings.languageCode(), m_settings.keywords(),
               m_settings.cleanupModel(), manual);
}

// Stops at the first failure a later try could change, while permanently refused items are set
// aside and skipped. Successes are rewritten when their mode asks, then joined, emitted and
// copied, and their files are removed only after the copy succeeds.
QCoro::Task<> PendingRetry::transcribe(QList<PendingRecordings::Item> items, QString language,
                                       QStringList terms, QString model, bool manual) {
    QPointer<PendingRetry> self(this);
    QStringList results;
    // Transcribed ones stay on disk until their text is on the clipboard, so that an end of the
    // program in between loses nothing.
    QList<PendingRecordings::Item> done;
    std::optional<Error> lastError;
    QList<Error> refusals;
    for (const PendingRecordings::Item& item : items) {
        // The model goes to the transcriber only when the item will be rewritten.
        const bool rewrites = rewriteMode(item.promptMode, m_settings).has_value();
        Result<QString> transcript = co_await m_parts.transcriber.transcribe(
            item.path, language, terms, rewrites ? std::optional<QString>(model) : std::nullopt);
        if (!self) {
            co_return;
        }
        if (!transcript) {
            // If setting the file aside fails, the refusal is handled like any other failure and
            // ends the run.
            if (refusedForGood(transcript.error()) && m_pending.setAside(item)) {
                // Trying it again would only be refused again, in front of the others.
                refusals.append(transcript.error());
                continue;
            }
            lastError = transcript.error();
            break;  // this one and the later ones wait for the next run
        }
        // Added before the empty check, so a recording that yields no text is removed too, with
        // nothing copied for it.
        done.append(item);
        const QDateTime now = m_platform.clock.wallTime();
        m_parts.events.record(
            AppEventName::savedDictationTranscribed,
            {{QStringLiteral("waited_seconds"), std::round(item.date.msecsTo(now) / 1000.0)},
             {QStringLiteral("manual"), manual}},
            now);
        QString text = transcript.value();
        if (text.isEmpty()) {
            continue;
        }
        if (const auto mode = rewriteMode(item.promptMode, m_settings)) {
            Result<QString> cleaned = co_await m_parts.backend.clean(text, *mode, false, model);
            if (!self) {
                co_return;
            }
            // A failed rewrite falls back to the raw transcript rather than failing the item.
            if (cleaned) {
                text = cleaned.value();
            }
        }
        results.append(text);
    }
    const QString joined = results.join(QStringLiteral("\n\n"));
    if (!results.isEmpty()) {
        // The account refresh is awaited before the text is emitted or copied.
        co_await m_parts.account.refresh();
        if (!self) {
            co_return;
        }
        emit transcribed(joined);
        if (!m_parts.inserter.copy(joined)) {
            done.clear();  // only in memory now: the files stay for another try
        }
    }
    for (const PendingRecordings::Item& item : done) {
        PendingRecordings::remove(item);
    }
    updateItem();

    if (!results.isEmpty()) {
        const QString phrase = results.size() == 1 ? QStringLiteral("A saved dictation")
                                                   : QString::number(results.size()) +
                                                         QStringLiteral(" saved dictations");
        notify(phrase + QStringLiteral(" transcribed"),
               DesktopWording::adapt(QStringLiteral("Copied to the clipboard. Paste it with ⌘V.")) +
                   QLatin1Char('\n') + Graphemes::leading(joined, notificationPreviewLength));
        if (manual) {
            m_parts.overlay.showMessage(phrase + QStringLiteral(" copied to the clipboard"));
        }
    } else if (manual && refusals.isEmpty()) {
        m_parts.overlay.showMessage(lastError ? QStringLiteral("Still couldn't transcribe. ") +
                                                    lastError->description
                                              : QStringLiteral("Nothing to transcribe"));
    }
    // Refusals are notified on automatic runs too, with only the first one's description and the
    // folder holding set-aside files.
    if (!refusals.isEmpty()) {
        const QString phrase = refusals.size() == 1 ? QStringLiteral("A saved recording")
                                                    : QString::number(refusals.size()) +
                                                          QStringLiteral(" saved recordings");
        const QString title = phrase + QStringLiteral(" couldn't be transcribed");
        notify(title, refusals.first().description + QStringLiteral("\nKept in ") +
                          m_pending.failedFolder());
        // The overlay gets the refusal only when a manual run produced no text; otherwise it
        // already showed the copied message.
        if (manual && results.isEmpty()) {
            m_parts.overlay.showMessage(title + QStringLiteral(". ") +
                                        refusals.first().description);
        }
    }
    m_isRetrying = false;
}

void PendingRetry::announceExpiry() {
    // Gives the singular text for one, else fills the count into the plural, so 3 gives "3 saved
    // recordings were deleted".
    const auto count = [](qsizetype n, const QString& one, const QString& many) {
        return n == 1 ? one : many.arg(n);
    };
    const QList<PendingRecordings::Item> expired = m_pending.expire();
    if (!expired.isEmpty()) {
        notify(count(expired.size(), QStringLiteral("A saved recording was deleted"),
                     QStringLiteral("%1 saved recordings were deleted")),
               QStringLiteral("Saved recordings are kept for 7 days."));
    }
    qsizetype fresh = 0;
    QSet<QString> expiring;
    // Counts only recordings not announced before: with A already announced and A and B now within
    // a day of expiry, fresh is 1 and m_announced becomes A and B.
    for (const PendingRecordings::Item& item : m_pending.expiringWithin(expiryNotice)) {
        expiring.insert(item.path);
        fresh += m_announced.contains(item.path) ? 0 : 1;
    }
    // Only what is still waiting stays noted: the rest was transcribed or deleted.
    m_announced = expiring;
    if (fresh > 0) {
        notify(count(fresh, QStringLiteral("A saved recording will be deleted tomorrow"),
                     QStringLiteral("%1 saved recordings will be deleted tomorrow")),
               QStringLiteral("Saved recordings are kept for 7 days. Transcribe them from the "
                              "menu, or move them out of ") +
                   m_pending.folder() + QStringLiteral(" to keep them."));
    }
}

void PendingRetry::updateItem() {
    showCount(m_pending.all().size());
}

// The failed item is sent only when its count differs from the last one sent; since m_shownFailed
// starts at 0, a zero count at launch never sends it.
void PendingRetry::showCount(qsizetype count) {
    const QString title = count == 1 ? QStringLiteral("Transcribe 1 saved recording")
                                     : QStringLiteral("Transcribe %1 saved recordings").arg(count);
    m_parts.statusMenu.setPendingItem(title, count > 0);
    // The ones set aside are counted apart: no try will change them.
    const qsizetype failed = m_pending.failed().size();
    if (failed != m_shownFailed) {
        m_shownFailed = failed;
        m_parts.statusMenu.setFailedItem(
            failed == 1 ? QStringLiteral("1 saved recording couldn't be transcribed")
                        : QStringLiteral("%1 saved recordings couldn't be transcribed").arg(failed),
            failed > 0);
    }
}

// Authorization is asked before each post, and the post happens only if it was granted and this
// object still exists, under a fresh UUID each time.
void PendingRetry::notify(const QString& title, const QString& body) {
    QPointer<PendingRetry> self(this);
    m_platform.notifications.requestAuthorization([self, title, body](bool granted) {
        if (self && granted) {
            self->m_platform.notifications.post(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                                title, body);
        }
    });
}
