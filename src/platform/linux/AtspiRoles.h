#pragma once

#include <QString>

// Names AT-SPI roles the way the rest of the program knows them ("AXTextField", ...).
class AtspiRoles {
public:
    /// The name for an AT-SPI role number; multiLine tells a text area from a text field.
    /// Roles with no counterpart are "AXUnknown".
    static QString name(int atspiRole, bool multiLine);
};
