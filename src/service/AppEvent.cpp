/*
 * Converts a queued usage event to and from its stored JSON form. Reading is all-or-nothing: a
 * missing member, a wrong type, a non-finite time, an unknown name or a single unusable property
 * yields no event at all.
 */
#include "AppEvent.h"

#include <QJsonValue>
#include <cmath>

namespace {

const QString idKey = QStringLiteral("id");
const QString nameKey = QStringLiteral("name");
const QString atKey = QStringLiteral("at");
const QString propertiesKey = QStringLiteral("properties");

std::optional<AppEventName> nameFromWire(const QString& wire) {
    // Walks the enumerators by integer from first to last, so the enum's values must stay
    // contiguous, and a name added after savedDictationTranscribed needs this upper bound moved.
    for (int i = static_cast<int>(AppEventName::signedIn);
         i <= static_cast<int>(AppEventName::savedDictationTranscribed); ++i) {
        const auto name = static_cast<AppEventName>(i);
        if (wireName(name) == wire) {
            return name;
        }
    }
    return std::nullopt;
}

QJsonValue valueToJson(const AppEventValue& value) {
    return std::visit([](const auto& v) { return QJsonValue(v); }, value);
}

// A flag first, then a number, then a word; nothing else is a value.
std::optional<AppEventValue> valueFromJson(const QJsonValue& json) {
    if (json.isBool()) {
        return json.toBool();
    }
    // Infinite or NaN numbers are refused, which makes the whole event unreadable in fromJson.
    if (json.isDouble() && std::isfinite(json.toDouble())) {
        return json.toDouble();
    }
    if (json.isString()) {
        return json.toString();
    }
    return std::nullopt;
}

}  // namespace

QJsonObject AppEvent::toJson() const {
    QJsonObject json;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        json.insert(it.key(), valueToJson(it.value()));
    }
    return QJsonObject{{idKey, id}, {nameKey, wireName(name)}, {atKey, at}, {propertiesKey, json}};
}

std::optional<AppEvent> AppEvent::fromJson(const QJsonValue& json) {
    const QJsonObject object = json.toObject();
    const QJsonValue id = object.value(idKey);
    const QJsonValue name = object.value(nameKey);
    const QJsonValue at = object.value(atKey);
    const QJsonValue properties = object.value(propertiesKey);
    // toObject gives an empty object for a non-object, so the isObject check is what rejects such
    // input; a missing member reads as undefined and fails its type check.
    if (!json.isObject() || !id.isString() || !name.isString() || !at.isDouble() ||
        !std::isfinite(at.toDouble()) || !properties.isObject()) {
        return std::nullopt;
    }
    const auto known = nameFromWire(name.toString());
    if (!known) {
        return std::nullopt;
    }
    AppEvent event{id.toString(), *known, at.toDouble(), {}};
    const QJsonObject values = properties.toObject();
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        auto value = valueFromJson(it.value());
        if (!value) {
            return std::nullopt;
        }
        event.properties.insert(it.key(), *value);
    }
    return event;
}
