#pragma once

#include <QStringList>
#include <optional>

#include "SettingsSynced.h"

class UserDefaults;

// The user's preferences, read from the store at the moment of use and never cached.
class Settings {
public:
    using Synced = SettingsSynced;

    explicit Settings(UserDefaults& defaults) : m_defaults(defaults) {}

    /// The underlying store (pages and the settings sync observe it).
    UserDefaults& defaults() const { return m_defaults; }

    /// Seconds Alt must be held alone; a stored number, else 0.3.
    double holdDelay() const;
    /// Boolean settings that default to true.
    bool playSounds() const;
    bool cleanupEnabled() const;
    bool polishSelectionEnabled() const;
    /// The plain Boolean read of "shiftTogglesPromptMode" (absent or not Boolean: false).
    bool shiftTogglesPromptMode() const;
    /// "extended" or "standard": normalised on every read and write.
    QString cleanupModel() const;
    void setCleanupModel(const QString& model);
    /// The raw spoken-language code; empty when absent (the service then detects it).
    QString languageCode() const;
    /// The strict vocabulary sent with every transcription.
    QStringList keywords() const;
    /// The lenient parse of a vocabulary text, for display and synchronisation.
    static QStringList vocabulary(const QString& text);
    /// The text without the spaces and tabs at its ends; line breaks stay.
    static QString trimmedHorizontally(const QString& text);
    /// Application ids where the hotkeys are off, in stored order.
    QStringList disabledApps() const;
    /// Domains where the hotkeys are off, in stored order.
    QStringList disabledSites() const;
    /// True when a stored domain covers the host; false for no host.
    bool isDisabled(const std::optional<QString>& host) const;
    /// Turns the hotkeys off (true) or back on for an application id.
    void setDisabledApp(bool disabled, const QString& bundleID);
    /// Turns the hotkeys off (true) or back on for a domain and the parents that cover it.
    void setDisabledSite(bool disabled, const QString& host);
    /// The synchronised record built from the stored values.
    Synced synced() const;
    /// Writes the present fields, one store write per key.
    void setSynced(const Synced& record);

private:
    UserDefaults& m_defaults;
};

// Stored keys.
namespace SettingsKey {
inline const QString holdDelay = QStringLiteral("holdDelay");
inline const QString languageCode = QStringLiteral("languageCode");
inline const QString playSounds = QStringLiteral("playSounds");
inline const QString cleanupEnabled = QStringLiteral("cleanupEnabled");
inline const QString cleanupModel = QStringLiteral("cleanupModel");
inline const QString shiftTogglesPromptMode = QStringLiteral("shiftTogglesPromptMode");
inline const QString keywords = QStringLiteral("keywords");
inline const QString disabledApps = QStringLiteral("disabledApps");
inline const QString disabledSites = QStringLiteral("disabledSites");
inline const QString polishSelectionEnabled = QStringLiteral("polishSelectionEnabled");
inline const QString settingsSyncPending = QStringLiteral("settingsSyncPending");
inline const QString settingsSyncedUser = QStringLiteral("settingsSyncedUser");
}  // namespace SettingsKey
