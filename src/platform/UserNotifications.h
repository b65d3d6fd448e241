#pragma once

#include <QString>
#include <functional>

// Desktop notifications.
class UserNotifications {
public:
    virtual ~UserNotifications() = default;
    /// Asks to show notifications; the answer arrives later on the main thread.
    virtual void requestAuthorization(std::function<void(bool granted)> done) = 0;
    /// Shows a notification at once.
    virtual void post(const QString& identifier, const QString& title, const QString& body) = 0;
};
