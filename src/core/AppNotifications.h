#pragma once

#include <QObject>

// Requests passed between parts of the application without them knowing each other.
class AppNotifications : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    /// Asks the controller to transcribe saved recordings now.
    void transcribePendingRecordings();
};
