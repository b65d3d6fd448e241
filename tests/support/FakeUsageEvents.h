#pragma once

#include <QList>
#include <QStringList>

#include "service/UsageEventsPort.h"

// Records the usage events the code under test appends; given a log, also writes a line per
// call into it ("events.record dictation blocked"), in order with the other doubles.
class FakeUsageEvents : public UsageEventsPort {
public:
    explicit FakeUsageEvents(QStringList* log = nullptr) : m_log(log) {}

    void launched() override { note(QStringLiteral("events.launched")); }
    void start() override { note(QStringLiteral("events.start")); }
    void checkPermissions() override { note(QStringLiteral("events.checkPermissions")); }
    void record(AppEventName name, const AppEventProperties& properties,
                const QDateTime&) override {
        note(QStringLiteral("events.record %1").arg(wireName(name)));
        recorded.append({name, properties});
    }
    void dictationTyped(bool promptMode) override {
        note(QStringLiteral("events.dictationTyped %1").arg(promptMode));
    }

    /// The properties of the events of that name, in order.
    QList<AppEventProperties> named(AppEventName name) const {
        QList<AppEventProperties> result;
        for (const auto& [n, properties] : recorded) {
            if (n == name) {
                result.append(properties);
            }
        }
        return result;
    }

    QList<QPair<AppEventName, AppEventProperties>> recorded;

private:
    void note(const QString& line) {
        if (m_log) {
            *m_log << line;
        }
    }

    QStringList* m_log;
};
