#pragma once

#include <QString>
#include <QVariant>

// The application's information dictionary and identity.
class BundleInfo {
public:
    virtual ~BundleInfo() = default;
    /// A value of the information dictionary ("VoxlinBackendURL", ...), invalid when absent.
    virtual QVariant value(const QString& key) const = 0;
    /// The application id ("CFBundleIdentifier"), empty when the dictionary has none.
    virtual QString bundleIdentifier() const = 0;
    /// The running executable's path.
    virtual QString executablePath() const = 0;
};
