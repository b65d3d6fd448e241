#pragma once

#include <QObject>

// Whether the machine is online.
class NetworkPath : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    /// True when a usable path exists; unknown counts as online.
    virtual bool isSatisfied() const = 0;

signals:
    /// The answer of isSatisfied changed.
    void changed(bool satisfied);
};
