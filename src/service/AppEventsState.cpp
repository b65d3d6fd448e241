/*
 * Turns the stored usage-event state into one compact JSON object and back, using the same Key
 * names on both sides so a saved state reads back equal. Reading is all or nothing. fromJson pulls
 * every field through a Reader whose single ok flag turns false at the first bad member. It checks
 * that flag only at the end, so a state is never returned half-filled from a damaged file.
 */
#include "AppEventsState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <limits>

namespace {

namespace Key {
// Member names of the saved object, used by both toJson and fromJson; renaming one makes files
// saved earlier fail to read.
const QString queue = QStringLiteral("queue");
const QString lastSentAt = QStringLiteral("lastSentAt");
const QString firstLaunchAt = QStringLiteral("firstLaunchAt");
const QString launches = QStringLiteral("launches");
const QString microphoneGranted = QStringLiteral("microphoneGranted");
const QString microphoneDenied = QStringLiteral("microphoneDenied");
const QString accessibilityGranted = QStringLiteral("accessibilityGranted");
const QString dictationTyped = QStringLiteral("dictationTyped");
const QString guideShown = QStringLiteral("guideShown");
const QString drags = QStringLiteral("drags");
const QString missedDrags = QStringLiteral("missedDrags");
const QString resetUsed = QStringLiteral("resetUsed");
}  // namespace Key

// Reads members of one object; the first missing or mistyped member spoils the whole read.
class Reader {
public:
    explicit Reader(QJsonObject object) : m_object(std::move(object)) {}

    bool ok() const { return m_ok; }

    // Accepts only a JSON number that is finite; once anything has failed, every later read
    // returns 0 rather than the stored value.
    double number(const QString& key) {
        const QJsonValue value = m_object.value(key);
        const double number = value.toDouble();
        m_ok = m_ok && value.isDouble() && std::isfinite(number);
        return m_ok ? number : 0;
    }

    // Builds on number and also demands a whole value within int range: 3.0 gives 3, while 3.5 or
    // 1e10 turn the read bad and give 0.
    int integer(const QString& key) {
        const double value = number(key);
        m_ok = m_ok && std::trunc(value) == value && value >= std::numeric_limits<int>::min() &&
               value <= std::numeric_limits<int>::max();
        return m_ok ? static_cast<int>(value) : 0;
    }

    // Only a real JSON bool passes; a number such as 1 or the string "true" spoils the read.
    bool flag(const QString& key) {
        const QJsonValue value = m_object.value(key);
        m_ok = m_ok && value.isBool();
        return value.toBool();
    }

    // A member that is not an array spoils the read and converts to an empty list; otherwise items
    // are parsed in order until the first one AppEvent::fromJson rejects.
    QList<AppEvent> events(const QString& key) {
        const QJsonValue value = m_object.value(key);
        m_ok = m_ok && value.isArray();
        QList<AppEvent> events;
        const QJsonArray array = value.toArray();
        for (const QJsonValue& item : array) {
            // Stops at the first rejected item; the partial list is then thrown away by fromJson,
            // which sees ok as false.
            if (!m_ok) {
                break;
            }
            auto event = AppEvent::fromJson(item);
            m_ok = event.has_value();
            if (event) {
                events.append(std::move(*event));
            }
        }
        return events;
    }

private:
    QJsonObject m_object;
    bool m_ok = true;
};

}  // namespace

// Every other field keeps its default: empty queue, zero counters, false flags and lastSentAt 0.
AppEventsState AppEventsState::fresh(double now) {
    AppEventsState state;
    state.firstLaunchAt = now;
    return state;
}

QByteArray AppEventsState::toJson() const {
    QJsonArray events;
    for (const AppEvent& event : queue) {
        events.append(event.toJson());
    }
    const QJsonObject object{
        {Key::queue, events},
        {Key::lastSentAt, lastSentAt},
        {Key::firstLaunchAt, firstLaunchAt},
        {Key::launches, launches},
        {Key::microphoneGranted, microphoneGranted},
        {Key::microphoneDenied, microphoneDenied},
        {Key::accessibilityGranted, accessibilityGranted},
        {Key::dictationTyped, dictationTyped},
        {Key::guideShown, guideShown},
        {Key::drags, drags},
        {Key::missedDrags, missedDrags},
        {Key::resetUsed, resetUsed},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<AppEventsState> AppEventsState::fromJson(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Text that does not parse, or that parses to an array or a scalar, counts as damaged state.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    Reader read(document.object());
    AppEventsState state;
    state.queue = read.events(Key::queue);
    state.lastSentAt = read.number(Key::lastSentAt);
    state.firstLaunchAt = read.number(Key::firstLaunchAt);
    state.launches = read.integer(Key::launches);
    state.microphoneGranted = read.flag(Key::microphoneGranted);
    state.microphoneDenied = read.flag(Key::microphoneDenied);
    state.accessibilityGranted = read.flag(Key::accessibilityGranted);
    state.dictationTyped = read.flag(Key::dictationTyped);
    state.guideShown = read.flag(Key::guideShown);
    state.drags = read.integer(Key::drags);
    state.missedDrags = read.integer(Key::missedDrags);
    state.resetUsed = read.flag(Key::resetUsed);
    // Checked once after all reads, so the zeros that fields read after a failure receive never
    // reach a caller.
    if (!read.ok()) {
        return std::nullopt;
    }
    return state;
}
