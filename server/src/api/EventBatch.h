#pragma once

#include <QList>
#include <QString>
#include <optional>

// A batch of usage events as posted: {"events": [{"id", "name", "at", "properties"}, ...]}.
class EventBatch {
public:
    struct Event {
        QString id;
        QString name;
        double at = 0;
        /// The properties object, as compact JSON.
        QString properties;
    };

    /// The events of a posted body; none and a sentence for the user when the batch is
    /// malformed (not that object, a member missing or of the wrong type, a property that is
    /// not a text, number or flag, or beyond the bounds of a batch).
    static std::optional<QList<Event>> parse(const QByteArray& body, QString& error);
};
