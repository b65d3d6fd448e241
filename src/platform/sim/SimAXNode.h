#pragma once

#include <QHash>
#include <QSet>
#include <functional>

#include "platform/AXValue.h"

// One element of the simulated accessibility tree: attributes the test sets.
class SimAXNode : public AXElementHandle {
public:
    using Parameterized = std::function<std::optional<AXValue>(const AXValue& parameter)>;

    /// Sets an attribute's value.
    void set(const QString& attribute, AXValue value) {
        attributes.insert(attribute, std::move(value));
    }
    /// Removes an attribute, making it unavailable.
    void unset(const QString& attribute) { attributes.remove(attribute); }

    QHash<QString, AXValue> attributes;
    QHash<QString, Parameterized> parameterized;
    QSet<QString> settable;
    double messagingTimeout = 0;
};
