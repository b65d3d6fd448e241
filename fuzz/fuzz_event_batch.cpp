// Feeds arbitrary bytes to the reader of posted usage-event batches: a batch it accepts keeps
// within the bounds of a batch, and written out again it reads back the same.
#include <cstddef>
#include <cstdint>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "api/EventBatch.h"

namespace {

// Writes the events back as a batch body, an "events" array of objects; the properties text is
// parsed into an object again so it is posted as nested JSON rather than as a string.
QByteArray write(const QList<EventBatch::Event>& events) {
    QJsonArray list;
    for (const EventBatch::Event& event : events) {
        list.append(QJsonObject{{QStringLiteral("id"), event.id},
                                {QStringLiteral("name"), event.name},
                                {QStringLiteral("at"), event.at},
                                {QStringLiteral("properties"),
                                 QJsonDocument::fromJson(event.properties.toUtf8()).object()}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("events"), list}}).toJson();
}

// Events must match in the same order, all four fields; properties are compared as text, so the
// reader has to produce the same text for the same object.
bool same(const QList<EventBatch::Event>& a, const QList<EventBatch::Event>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].id != b[i].id || a[i].name != b[i].name || a[i].at != b[i].at ||
            a[i].properties != b[i].properties) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString error;
    const auto events = EventBatch::parse(body, error);
    // A refused batch must always come with a reason.
    if (!events) {
        if (error.isEmpty()) {
            __builtin_trap();
        }
        return 0;
    }
    // An accepted batch holds at most 500 events.
    if (events->size() > 500) {
        __builtin_trap();
    }
    for (const EventBatch::Event& event : *events) {
        // Each event needs an id of 1 to 100 characters, a name of 1 to 200, and properties that
        // read as a JSON object.
        if (event.id.isEmpty() || event.id.size() > 100 || event.name.isEmpty() ||
            event.name.size() > 200 ||
            !QJsonDocument::fromJson(event.properties.toUtf8()).isObject()) {
            __builtin_trap();
        }
    }
    QString again;
    // The written batch must be accepted and yield the same events.
    const auto reread = EventBatch::parse(write(*events), again);
    if (!reread || !same(*events, *reread)) {
        __builtin_trap();
    }
    return 0;
}
