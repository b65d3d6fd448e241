#pragma once

#include <QString>

// An application as the desktop knows it.
struct RunningApplication {
    /// The application id ("org.gnome.TextEditor", "firefox"); empty when unknown.
    QString bundleIdentifier;
    qint64 processIdentifier = 0;
    QString localizedName;

    bool operator==(const RunningApplication&) const = default;
};
