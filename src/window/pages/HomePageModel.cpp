/*
 * Keeps the home page's state as cached copies read from the permissions, the saved recordings,
 * the clock and the profile. refresh() rereads them and emits one signal per group only when that
 * group differs; it runs at construction, on appear() and then every 1.5 s until disappear() drops
 * the timer. The account error is read from the store on each call and the store's signals are
 * forwarded. The buttons only emit requests or ask the store.
 */
#include "HomePageModel.h"

#include <QVariantMap>

#include "core/PendingRecordings.h"
#include "platform/Accessibility.h"
#include "platform/Clock.h"
#include "platform/DesktopWording.h"
#include "service/AccountStore.h"
#include "window/models/Profile.h"

namespace {

constexpr double refreshInterval = 1.5;

// Every shown text that names keys or the desktop passes through here; tile titles and tints do
// not.
QString worded(const char* text) {
    return DesktopWording::adapt(QString::fromUtf8(text));
}

// One shortcut tile as the map the view reads. Keys arrive already adapted from shortcuts(), so
// only the text is adapted here.
QVariantMap tile(const QStringList& keys, const char* title, const char* text, const char* tint,
                 double place, bool previewsPrompt = false) {
    return {
        {QStringLiteral("keys"), keys},         {QStringLiteral("title"), QString::fromUtf8(title)},
        {QStringLiteral("text"), worded(text)}, {QStringLiteral("tint"), QString::fromUtf8(tint)},
        {QStringLiteral("place"), place},       {QStringLiteral("previewsPrompt"), previewsPrompt}};
}

}  // namespace

HomePageModel::HomePageModel(Clock& clock, Accessibility& accessibility, AudioInput& audio,
                             const PendingRecordings& pending, AccountStore& store,
                             Profile& profile, QObject* parent)
    : QObject(parent),
      m_clock(clock),
      m_accessibility(accessibility),
      m_audio(audio),
      m_pendingRecordings(pending),
      m_store(store),
      m_profile(profile),
      m_tryIt(clock, this) {
    // demoPrompt reads the card's prompt mode, so the card's own signal notifies it, whoever
    // changed the mode.
    connect(&m_tryIt, &TryItCardModel::promptModeChanged, this, &HomePageModel::demoPromptChanged);
    connect(&profile, &Profile::changed, this, &HomePageModel::updateGreeting);
    // showsAccountError depends both on whether an account is held and on whether loading failed,
    // so either signal re-notifies.
    connect(&store, &AccountStore::accountChanged, this, &HomePageModel::accountErrorChanged);
    connect(&store, &AccountStore::errorChanged, this, &HomePageModel::accountErrorChanged);
    // Fills the cached values before the page first appears; each group emits only where it
    // differs from its default.
    refresh();
}

HomePageModel::~HomePageModel() = default;

bool HomePageModel::microphoneAuthorized() const {
    // Any other value, undecided included, reads false, which also makes ready false.
    return m_microphone == AudioInput::Authorization::Authorized;
}

QString HomePageModel::microphoneAction() const {
    return m_microphone == AudioInput::Authorization::NotDetermined
               ? QStringLiteral("Allow")
               : QStringLiteral("Open Settings");
}

// With 3 failed it reads "3 saved recordings … kept in <folder>.": the first arg() fills %1 with
// the count and the second fills %2 with the folder.
QString HomePageModel::failedNote() const {
    if (m_failed == 0) {
        return {};
    }
    const QString folder = m_pendingRecordings.failedFolder();
    return m_failed == 1 ? QStringLiteral(
                               "1 saved recording couldn't be transcribed at all; it is kept in "
                               "%1.")
                               .arg(folder)
                         : QStringLiteral(
                               "%1 saved recordings couldn't be transcribed at all; they are kept "
                               "in %2.")
                               .arg(m_failed)
                               .arg(folder);
}

// Only exactly 1 is singular; 0 reads "0 recordings are waiting".
QString HomePageModel::pendingTitle() const {
    return m_pending == 1 ? QStringLiteral("1 recording is waiting")
                          : QString::number(m_pending) + QStringLiteral(" recordings are waiting");
}

void HomePageModel::setDemoPrompt(bool on) {
    m_tryIt.setPromptMode(on);
}

bool HomePageModel::showsAccountError() const {
    return !m_store.hasAccount() && m_store.hasError();
}

QString HomePageModel::accountError() const {
    return m_store.errorText();
}

QString HomePageModel::subtitle() const {
    return worded("Hold ⌥ Option in any app and start talking.");
}

QString HomePageModel::accessibilitySubtitle() const {
    const QString advice = m_accessibility.accessAdvice();
    if (!advice.isEmpty()) {
        return advice;
    }
    return worded(
        "Lets Voxlin notice Option and Control, read the text you select and type for you.");
}

QString HomePageModel::microphoneSubtitle() const {
    return worded("So Voxlin can hear you while you hold Option.");
}

QString HomePageModel::tryItText() const {
    return worded(
        "Click into any text field, hold ⌥ Option and talk. Let go, and Voxlin types it for you.");
}

QVariantList HomePageModel::shortcuts() const {
    const QString option = worded("⌥ Option");
    const QString control = worded("⌃ Control");
    const QString shift = worded("⇧ Shift");
    return {
        tile({option}, "Dictate",
             "Hold Option, speak, then let go. Your words appear where you're typing.", "accent",
             0),
        tile({option, shift}, "Write a prompt",
             "Add Shift while holding. What you say becomes a clear prompt for an AI.", "blue", 0.6,
             true),
        tile({QStringLiteral("esc")}, "Cancel",
             "Press Esc while holding Option and the recording is thrown away.", "accent", 1.2),
        tile({control}, "Polish what you typed",
             "Select your text and hold Control. It's tidied up right where it is.", "purple", 1.8),
        tile({control, shift}, "Make it a prompt",
             "Add Shift while holding. Your rough notes become a clear prompt for an AI.", "blue",
             2.4),
    };
}

// Prompt preview is switched off so a hover left from a previous visit is not kept. refresh() runs
// at once rather than after the first tick, and the assignment replaces any timer already held.
void HomePageModel::appear() {
    setDemoPrompt(false);
    refresh();
    m_refreshTimer = m_clock.repeating(refreshInterval, this, [this] { refresh(); });
    m_tryIt.start();
}

void HomePageModel::disappear() {
    m_refreshTimer.reset();
    m_tryIt.stop();
}

void HomePageModel::fixAccessibility() {
    emit fixAccessibilityRequested();
}

void HomePageModel::fixMicrophone() {
    emit fixMicrophoneRequested();
}

void HomePageModel::transcribeNow() {
    emit transcribeNowRequested();
}

void HomePageModel::retryAccount() {
    // The outcome returns through the store's signals connected in the constructor, which
    // re-notify the error properties.
    m_store.refresh();
}

// The permissions are compared together so one permissionsChanged covers hasAccessibility,
// microphoneAuthorized, microphoneAction and ready. The counts likewise share pendingChanged for
// pending, pendingTitle, failed and failedNote.
void HomePageModel::refresh() {
    const bool trusted = m_accessibility.isProcessTrusted();
    const AudioInput::Authorization microphone = m_audio.authorization();
    if (trusted != m_hasAccessibility || microphone != m_microphone) {
        m_hasAccessibility = trusted;
        m_microphone = microphone;
        emit permissionsChanged();
    }
    const int pending = static_cast<int>(m_pendingRecordings.all().size());
    const int failed = static_cast<int>(m_pendingRecordings.failed().size());
    if (pending != m_pending || failed != m_failed) {
        m_pending = pending;
        m_failed = failed;
        emit pendingChanged();
    }
    // The hour can turn while the page is up.
    updateGreeting();
}

void HomePageModel::updateGreeting() {
    // Local hours 5–11 give morning, 12–17 give afternoon, and all others give evening. So at
    // 03:00 it reads "Good evening" and at 12:00 "Good afternoon".
    const int hour = m_clock.wallTime().toLocalTime().time().hour();
    QString greeting = hour >= 5 && hour <= 11    ? QStringLiteral("Good morning")
                       : hour >= 12 && hour <= 17 ? QStringLiteral("Good afternoon")
                                                  : QStringLiteral("Good evening");
    const QString firstName = m_profile.firstName();
    if (!firstName.isEmpty()) {
        greeting += QStringLiteral(", ") + firstName;
    }
    // refresh() calls this every 1.5 s, so the signal fires only when the text really changes.
    if (greeting == m_greeting) {
        return;
    }
    m_greeting = greeting;
    emit greetingChanged();
}
