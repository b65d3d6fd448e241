/*
 * Converts SettingsSynced to and from JSON under nine fixed keys. toJson writes only the present
 * fields. fromJson leaves a field absent when its member is missing or null, and fails the whole
 * record on any member of the wrong type. The byte overload also fails on a parse error or a
 * top-level value that is not an object.
 */
#include "SettingsSynced.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

const QString holdDelayKey = QStringLiteral("holdDelay");
const QString languageCodeKey = QStringLiteral("languageCode");
const QString playSoundsKey = QStringLiteral("playSounds");
const QString cleanupEnabledKey = QStringLiteral("cleanupEnabled");
const QString cleanupModelKey = QStringLiteral("cleanupModel");
const QString shiftTogglesPromptModeKey = QStringLiteral("shiftTogglesPromptMode");
const QString vocabularyKey = QStringLiteral("vocabulary");
const QString disabledAppsKey = QStringLiteral("disabledApps");
const QString disabledSitesKey = QStringLiteral("disabledSites");

template <typename T>
void put(QJsonObject& object, const QString& key, const std::optional<T>& field) {
    // An absent field writes no key at all, not a null.
    if (field) {
        object.insert(key, *field);
    }
}

// Being a non-template exact match, this overload is chosen for lists and writes them as JSON
// arrays of strings.
void put(QJsonObject& object, const QString& key, const std::optional<QStringList>& field) {
    if (field) {
        object.insert(key, QJsonArray::fromStringList(*field));
    }
}

// Each reader leaves the field absent for a missing or null member and answers false when
// the member has the wrong type.
bool take(const QJsonObject& object, const QString& key, std::optional<double>& field) {
    const QJsonValue value = object.value(key);
    // Null is treated like a missing member, so the field stays absent rather than failing.
    if (value.isUndefined() || value.isNull()) {
        return true;
    }
    // Qt reads every JSON number, integers included, as a double; a numeric string such as "0.3"
    // is rejected.
    if (!value.isDouble()) {
        return false;
    }
    field = value.toDouble();
    return true;
}

bool take(const QJsonObject& object, const QString& key, std::optional<bool>& field) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        return true;
    }
    if (!value.isBool()) {
        return false;
    }
    field = value.toBool();
    return true;
}

bool take(const QJsonObject& object, const QString& key, std::optional<QString>& field) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        return true;
    }
    if (!value.isString()) {
        return false;
    }
    field = value.toString();
    return true;
}

bool take(const QJsonObject& object, const QString& key, std::optional<QStringList>& field) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        return true;
    }
    if (!value.isArray()) {
        return false;
    }
    const QJsonArray array = value.toArray();
    QStringList list;
    list.reserve(array.size());
    // A single element that is not a string rejects the whole member, so ["a",1] fails the record.
    for (const QJsonValue& element : array) {
        if (!element.isString()) {
            return false;
        }
        list.append(element.toString());
    }
    field = std::move(list);
    return true;
}

}  // namespace

QJsonObject SettingsSynced::toJson() const {
    QJsonObject object;
    put(object, holdDelayKey, holdDelay);
    put(object, languageCodeKey, languageCode);
    put(object, playSoundsKey, playSounds);
    put(object, cleanupEnabledKey, cleanupEnabled);
    put(object, cleanupModelKey, cleanupModel);
    put(object, shiftTogglesPromptModeKey, shiftTogglesPromptMode);
    put(object, vocabularyKey, vocabulary);
    put(object, disabledAppsKey, disabledApps);
    put(object, disabledSitesKey, disabledSites);
    return object;
}

std::optional<SettingsSynced> SettingsSynced::fromJson(const QJsonObject& object) {
    SettingsSynced record;
    // The && chain stops at the first failing reader, and the partly filled record is discarded.
    const bool decoded = take(object, holdDelayKey, record.holdDelay) &&
                         take(object, languageCodeKey, record.languageCode) &&
                         take(object, playSoundsKey, record.playSounds) &&
                         take(object, cleanupEnabledKey, record.cleanupEnabled) &&
                         take(object, cleanupModelKey, record.cleanupModel) &&
                         take(object, shiftTogglesPromptModeKey, record.shiftTogglesPromptMode) &&
                         take(object, vocabularyKey, record.vocabulary) &&
                         take(object, disabledAppsKey, record.disabledApps) &&
                         take(object, disabledSitesKey, record.disabledSites);
    if (!decoded) {
        return std::nullopt;
    }
    return record;
}

std::optional<SettingsSynced> SettingsSynced::fromJson(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // A valid document whose top level is an array is rejected like malformed JSON.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return fromJson(document.object());
}
