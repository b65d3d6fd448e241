#pragma once

#include <QJsonObject>
#include <QStringList>
#include <optional>

// The synchronised part of the settings, exchanged with the service as one JSON object.
// Every field may be absent; absent fields are left out of the JSON.
struct SettingsSynced {
    std::optional<double> holdDelay;
    std::optional<QString> languageCode;
    std::optional<bool> playSounds;
    std::optional<bool> cleanupEnabled;
    std::optional<QString> cleanupModel;
    std::optional<bool> shiftTogglesPromptMode;
    std::optional<QStringList> vocabulary;
    std::optional<QStringList> disabledApps;
    std::optional<QStringList> disabledSites;

    bool operator==(const SettingsSynced&) const = default;

    /// The JSON object of the present fields.
    QJsonObject toJson() const;
    /// Decodes a record; none when a member has the wrong type. Unknown members are ignored,
    /// null members count as absent.
    static std::optional<SettingsSynced> fromJson(const QJsonObject& object);
    /// Decodes JSON text holding one object; none when it is not such an object.
    static std::optional<SettingsSynced> fromJson(const QByteArray& json);
};
