/*
 * Implements UsageEventsPort for tests: the lifecycle calls do nothing, and record appends each
 * event's name and properties, in call order, to the public recorded list, dropping the timestamp.
 */
#pragma once

#include <QList>

#include "service/UsageEventsPort.h"

// Records the usage events the code under test appends.
class FakeUsageEvents : public UsageEventsPort {
public:
    void launched() override {}
    void start() override {}
    void checkPermissions() override {}
    void record(AppEventName name, const AppEventProperties& properties,
                const QDateTime&) override {
        recorded.append({name, properties});
    }

    QList<QPair<AppEventName, AppEventProperties>> recorded;
};
