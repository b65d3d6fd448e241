/*
 * Binds the dictation page to the stored settings and the desktop's login item. Hold delay,
 * language and sounds are read from Settings and written into its defaults store. The page's
 * change signals come only from that store's changed signal, so a write here shows up the same way
 * as one made elsewhere. Launch at login is a local flag that mirrors the login item's status. It
 * is refreshed by appear and after each attempted change, with a note for a pending approval or a
 * failure.
 */
#include "DictationPageModel.h"

#include <QVariantMap>
#include <cmath>

#include "platform/DesktopWording.h"
#include "platform/Log.h"
#include "platform/LoginItem.h"
#include "service/Languages.h"
#include "service/Settings.h"
#include "service/UserDefaults.h"

namespace {

// Builds one picker entry as a map the views read by key; separator marks an entry drawn as a
// divider.
QVariantMap option(const QString& value, const QString& label, bool separator = false) {
    return {{QStringLiteral("value"), value},
            {QStringLiteral("label"), label},
            {QStringLiteral("separator"), separator}};
}

}  // namespace

DictationPageModel::DictationPageModel(Settings& settings, LoginItem& loginItem, QObject* parent)
    : QObject(parent),
      m_settings(settings),
      m_loginItem(loginItem),
      m_launchAtLogin(isRegistered()) {
    // The switch starts from the login item's registration, with a pending approval counted as
    // registered.
    connect(&settings.defaults(), &UserDefaults::changed, this, [this](const QString& key) {
        if (key == SettingsKey::holdDelay) {
            emit holdDelayChanged();
        } else if (key == SettingsKey::languageCode) {
            emit languageCodeChanged();
        } else if (key == SettingsKey::playSounds) {
            emit playSoundsChanged();
        }
    });
}

double DictationPageModel::holdDelay() const {
    return m_settings.holdDelay();
}

void DictationPageModel::setHoldDelay(double seconds) {
    // Only multiples of 0.05 s are stored from here.
    const double rounded = std::round(seconds * 20) / 20;
    // Skips the write when the stored entry already holds exactly this number.
    if (m_settings.defaults().object(SettingsKey::holdDelay) == QJsonValue(rounded)) {
        return;
    }
    m_settings.defaults().setValue(SettingsKey::holdDelay, rounded);
}

QString DictationPageModel::holdDelayText() const {
    return QString::asprintf("%.2f s", holdDelay());
}

QString DictationPageModel::languageCode() const {
    return m_settings.languageCode();
}

void DictationPageModel::setLanguageCode(const QString& code) {
    // The contains check means that choosing the value already in effect is still stored when no
    // entry exists yet.
    if (code == languageCode() && m_settings.defaults().contains(SettingsKey::languageCode)) {
        return;
    }
    m_settings.defaults().setValue(SettingsKey::languageCode, code);
}

QVariantList DictationPageModel::languageOptions() const {
    QVariantList options{option(QString(), QStringLiteral("Detect automatically")),
                         option(QString(), QString(), true)};
    const QString current = languageCode();
    // An empty current code is matched by the automatic entry, so it counts as already offered.
    bool offered = current.isEmpty();
    for (const Languages::Language& language : Languages::all()) {
        options.append(option(language.code, language.name));
        offered = offered || language.code == current;
    }
    // A code set elsewhere (another machine) stays visible and selected.
    if (!offered) {
        options.append(option(current, QStringLiteral("Other (") + current + QLatin1Char(')')));
    }
    return options;
}

QString DictationPageModel::languageSubtitle() const {
    return languageCode().isEmpty()
               ? QStringLiteral("Detected as you speak, even when you switch languages.")
               : QStringLiteral("Pick a language if detection ever gets yours wrong.");
}

bool DictationPageModel::playSounds() const {
    return m_settings.playSounds();
}

void DictationPageModel::setPlaySounds(bool on) {
    if (on == playSounds() && m_settings.defaults().contains(SettingsKey::playSounds)) {
        return;
    }
    m_settings.defaults().setValue(SettingsKey::playSounds, on);
}

bool DictationPageModel::isRegistered() const {
    const LoginItem::Status status = m_loginItem.status();
    return status == LoginItem::Status::Enabled || status == LoginItem::Status::RequiresApproval;
}

void DictationPageModel::setLaunchAtLogin(bool on) {
    // The switch moves at once; the login item is touched only when its registration differs. For
    // example, turning on while approval is pending changes only the switch.
    if (on == m_launchAtLogin) {
        return;
    }
    setLaunchAtLoginState(on);
    if (isRegistered() == on) {
        return;
    }
    QString reason;
    const bool done = on ? m_loginItem.registerItem(&reason) : m_loginItem.unregisterItem(&reason);
    if (done) {
        updateLoginItemNote();
        return;
    }
    qCWarning(logGeneral).noquote()
        << QStringLiteral("Voxlin: launch at login change failed: ") + reason;
    // Some reasons come as sentence fragments; the note reads as two sentences.
    QString sentence = reason;
    if (!sentence.isEmpty()) {
        // Example: a reason such as "permission denied" becomes "Permission denied".
        sentence[0] = sentence.at(0).toUpper();
    }
    setLoginItemNote(QStringLiteral("Couldn't change this. ") + sentence);
    // The switch shows what the desktop really has.
    setLaunchAtLoginState(isRegistered());
}

void DictationPageModel::openLoginItems() {
    m_loginItem.openSettings();
}

void DictationPageModel::appear() {
    // Re-reads the status, which can change outside this program, for example from the desktop's
    // list of startup programs.
    setLaunchAtLoginState(isRegistered());
    updateLoginItemNote();
}

QString DictationPageModel::holdKeyLabel() const {
    return DesktopWording::adapt(QStringLiteral("⌥ Option"));
}

QString DictationPageModel::holdToTalkSubtitle() const {
    return DesktopWording::adapt(
        QStringLiteral("Hold Option by itself, speak, then let go to insert the text."));
}

QString DictationPageModel::delaySubtitle() const {
    return DesktopWording::adapt(
        QStringLiteral("How long to hold Option before recording starts."));
}

// Only moves the shown switch and never touches the login item, which is why setLaunchAtLogin can
// call it before deciding whether to register.
void DictationPageModel::setLaunchAtLoginState(bool on) {
    if (on == m_launchAtLogin) {
        return;
    }
    m_launchAtLogin = on;
    emit launchAtLoginChanged();
}

void DictationPageModel::setLoginItemNote(const QString& note) {
    if (note == m_loginItemNote) {
        return;
    }
    m_loginItemNote = note;
    emit loginItemNoteChanged();
}

void DictationPageModel::updateLoginItemNote() {
    // The note speaks only of a pending approval; any other status clears it, an earlier failure
    // message included.
    setLoginItemNote(m_loginItem.status() == LoginItem::Status::RequiresApproval
                         ? DesktopWording::adapt(QStringLiteral(
                               "Allow Voxlin in System Settings to finish turning this on."))
                         : QString());
}
