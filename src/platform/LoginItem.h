#pragma once

#include <QString>

// Starting the program when the user logs in.
class LoginItem {
public:
    enum class Status { NotRegistered, Enabled, RequiresApproval, NotFound };
    virtual ~LoginItem() = default;
    /// The current registration.
    virtual Status status() const = 0;
    /// Registers the program; false with a reason on failure.
    virtual bool registerItem(QString* error) = 0;
    /// Removes the registration; false with a reason on failure.
    virtual bool unregisterItem(QString* error) = 0;
    /// Shows the user where the desktop lists the programs started at login; false when
    /// nothing could be shown.
    virtual bool openSettings() = 0;
};
