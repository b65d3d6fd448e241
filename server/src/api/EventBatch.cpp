/*
 * Validates a posted usage-event batch and turns it into Event records. The body must be an object
 * whose "events" array holds at most 500 entries, and the entries are then checked in order. The
 * first malformed entry rejects the whole batch and names its 1-based position, so no partial list
 * is ever returned. Each properties object is re-serialised as compact JSON text.
 */
#include "api/EventBatch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <cmath>

namespace {

constexpr int maxEvents = 500;
constexpr int maxIdLength = 100;
constexpr int maxNameLength = 200;
constexpr int maxProperties = 100;
constexpr int maxTextLength = 2000;

// Property values may be flags, finite numbers, or texts of at most maxTextLength UTF-16 units.
// Null values, arrays and nested objects are refused.
bool isPropertyValue(const QJsonValue& value) {
    return value.isBool() || (value.isDouble() && std::isfinite(value.toDouble())) ||
           (value.isString() && value.toString().size() <= maxTextLength);
}

}  // namespace

std::optional<QList<EventBatch::Event>> EventBatch::parse(const QByteArray& body, QString& error) {
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // For a document that is not an object, object() yields an empty object, so reading "events"
    // before the check below is harmless.
    const QJsonValue list = document.object().value(QStringLiteral("events"));
    if (parseError.error != QJsonParseError::NoError || !document.isObject() || !list.isArray()) {
        error = QStringLiteral(
            "The usage events were refused: the body must be an object with a "
            "list \"events\".");
        return std::nullopt;
    }
    const QJsonArray array = list.toArray();
    if (array.size() > maxEvents) {
        error = QStringLiteral("The usage events were refused: at most %1 are accepted at once.")
                    .arg(maxEvents);
        return std::nullopt;
    }
    QList<Event> events;
    events.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        // A non-object entry becomes an empty object here and then fails the isObject and member
        // checks.
        const QJsonObject object = array[i].toObject();
        const QJsonValue id = object.value(QStringLiteral("id"));
        const QJsonValue name = object.value(QStringLiteral("name"));
        const QJsonValue at = object.value(QStringLiteral("at"));
        const QJsonValue properties = object.value(QStringLiteral("properties"));
        bool valid = array[i].isObject() && id.isString() && !id.toString().isEmpty() &&
                     id.toString().size() <= maxIdLength && name.isString() &&
                     !name.toString().isEmpty() && name.toString().size() <= maxNameLength &&
                     at.isDouble() && std::isfinite(at.toDouble()) && properties.isObject() &&
                     properties.toObject().size() <= maxProperties;
        const QJsonObject values = properties.toObject();
        // Because valid is part of the loop condition, the loop stops at the first bad property.
        for (auto it = values.begin(); valid && it != values.end(); ++it) {
            valid = it.key().size() <= maxNameLength && isPropertyValue(it.value());
        }
        if (!valid) {
            error =
                QStringLiteral("The usage events were refused: event %1 is malformed.").arg(i + 1);
            return std::nullopt;
        }
        events.append({id.toString(), name.toString(), at.toDouble(),
                       QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact))});
    }
    return events;
}
