#pragma once

#include <QString>

// The running kernel's version as "major.minor.patch", for the User-Agent.
class SystemVersion {
public:
    /// The running kernel's version; "0.0.0" when it cannot be read.
    static QString kernel();
    /// "major.minor.patch" from a kernel release such as "6.1.0-18-amd64": all three numbers
    /// always written, missing or unreadable ones as 0.
    static QString fromRelease(const QString& release);
};
