/*
 * Exposes four writing settings to QML as properties that read through Settings and write into its
 * UserDefaults store. Setters never emit anything themselves. Every notify signal comes from
 * storedChanged, which turns the store's changed(key) into the signal of the one property that key
 * backs. The remaining properties are fixed key-naming texts, each passed through
 * DesktopWording::adapt.
 */
#include "WritingPageModel.h"

#include "platform/DesktopWording.h"
#include "service/Settings.h"
#include "service/UserDefaults.h"

WritingPageModel::WritingPageModel(Settings& settings, QObject* parent)
    : QObject(parent), m_settings(settings) {
    // The setters depend on this connection for their notify signals, so a model built without it
    // would let QML bindings go stale after a write.
    connect(&settings.defaults(), &UserDefaults::changed, this, &WritingPageModel::storedChanged);
}

// Keys that back none of the four properties are ignored, so unrelated settings cause no re-reads.
void WritingPageModel::storedChanged(const QString& key) {
    if (key == SettingsKey::cleanupEnabled) {
        emit cleanupEnabledChanged();
    } else if (key == SettingsKey::cleanupModel) {
        emit cleanupModelChoiceChanged();
    } else if (key == SettingsKey::shiftTogglesPromptMode) {
        emit shiftTogglesChanged();
    } else if (key == SettingsKey::polishSelectionEnabled) {
        emit polishSelectionChanged();
    }
}

bool WritingPageModel::cleanupEnabled() const {
    return m_settings.cleanupEnabled();
}

void WritingPageModel::setCleanupEnabled(bool enabled) {
    // When QML writes back the value it just read, the equality check skips the store write and so
    // also the changed signal that write would cause.
    if (enabled != cleanupEnabled()) {
        m_settings.defaults().setValue(SettingsKey::cleanupEnabled, enabled);
    }
}

QString WritingPageModel::cleanupModelChoice() const {
    return m_settings.cleanupModel();
}

// Only the exact text "extended" is kept. "Extended", "" or any other value is stored as
// "standard".
void WritingPageModel::setCleanupModelChoice(const QString& choice) {
    // Compared with the raw text, so that choosing "Standard" over an unknown stored value
    // stores "standard".
    const QString normalised =
        choice == QLatin1String("extended") ? choice : QStringLiteral("standard");
    if (m_settings.defaults().string(SettingsKey::cleanupModel) != normalised) {
        m_settings.setCleanupModel(normalised);
    }
}

bool WritingPageModel::shiftToggles() const {
    return m_settings.shiftTogglesPromptMode();
}

void WritingPageModel::setShiftToggles(bool toggles) {
    if (toggles != shiftToggles()) {
        m_settings.defaults().setValue(SettingsKey::shiftTogglesPromptMode, toggles);
    }
}

bool WritingPageModel::polishSelection() const {
    return m_settings.polishSelectionEnabled();
}

void WritingPageModel::setPolishSelection(bool enabled) {
    if (enabled != polishSelection()) {
        m_settings.defaults().setValue(SettingsKey::polishSelectionEnabled, enabled);
    }
}

// The text is built afresh on each call; being static, it depends on no instance state.
QString WritingPageModel::promptSubtitle() {
    return DesktopWording::adapt(
        QStringLiteral("Add Shift while holding Option and the pill turns blue."));
}

QString WritingPageModel::polishSubtitle() {
    return DesktopWording::adapt(
        QStringLiteral("Select what you wrote and hold Control by itself until it's replaced."));
}

QString WritingPageModel::polishFooter() {
    return DesktopWording::adapt(
        QStringLiteral("Let go early and nothing changes. Once replaced, ⌘Z brings the original "
                       "back. Add Shift to turn it into a prompt instead."));
}

QString WritingPageModel::optionKey() {
    return DesktopWording::adapt(QStringLiteral("⌥ Option"));
}

QString WritingPageModel::shiftKey() {
    return DesktopWording::adapt(QStringLiteral("⇧ Shift"));
}

QString WritingPageModel::controlKey() {
    return DesktopWording::adapt(QStringLiteral("⌃ Control"));
}
