/*
 * Exposes the dictionary as a public map that tests edit directly; a lookup of a missing key
 * yields an empty QVariant.
 */
#pragma once

#include <QVariantMap>

#include "platform/BundleInfo.h"

// An information dictionary the test fills.
class SimBundleInfo : public BundleInfo {
public:
    SimBundleInfo();
    QVariant value(const QString& key) const override { return values.value(key); }
    QString bundleIdentifier() const override;
    QString executablePath() const override { return executable; }

    QVariantMap values;
    QString executable = QStringLiteral("/usr/bin/voxlin");
};
