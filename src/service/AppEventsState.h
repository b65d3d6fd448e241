#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

#include "AppEvent.h"

// What the usage events keep between launches: the queue not yet accepted by the service and
// the user's progress through onboarding. Flags only go from false to true, counters only
// grow.
struct AppEventsState {
    /// Oldest first.
    QList<AppEvent> queue;
    /// Seconds since 1970 of the last send attempt.
    double lastSentAt = 0;
    /// Seconds since 1970: the start of the user's history on this machine.
    double firstLaunchAt = 0;
    int launches = 0;
    bool microphoneGranted = false;
    bool microphoneDenied = false;
    bool accessibilityGranted = false;
    bool dictationTyped = false;
    bool guideShown = false;
    /// Drags of the application icon started in the guide, and those that missed.
    int drags = 0;
    int missedDrags = 0;
    bool resetUsed = false;

    bool operator==(const AppEventsState&) const = default;

    /// The state of a machine seen for the first time at the given seconds since 1970.
    static AppEventsState fresh(double now);
    /// The JSON object of every field, under the field's name.
    QByteArray toJson() const;
    /// The state of such a JSON object; none unless every field is present with its type.
    static std::optional<AppEventsState> fromJson(const QByteArray& json);
};
