#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

#include "AppEventName.h"
#include "AppEventValue.h"

// One queued usage event, in the form it is stored and sent.
struct AppEvent {
    /// A random UUID made when the event was recorded.
    QString id;
    AppEventName name = AppEventName::signedIn;
    /// Milliseconds since 1970, fractions kept.
    double at = 0;
    AppEventProperties properties;

    bool operator==(const AppEvent&) const = default;

    /// {"id", "name" (the wire name), "at", "properties"}.
    QJsonObject toJson() const;
    /// The event of a JSON object of that form; none when a member is missing, of the wrong
    /// type, or the name is unknown.
    static std::optional<AppEvent> fromJson(const QJsonValue& json);
};
