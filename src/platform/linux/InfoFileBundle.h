#pragma once

#include <QVariantMap>

#include "platform/BundleInfo.h"

// The information dictionary from a JSON file: the one VOXLIN_INFO names, else the one
// installed beside the executable (../share/voxlin/info.json).
class InfoFileBundle : public BundleInfo {
public:
    InfoFileBundle();
    QVariant value(const QString& key) const override { return m_values.value(key); }
    QString bundleIdentifier() const override;
    QString executablePath() const override;

private:
    QVariantMap m_values;
    QString m_path;
    QString m_error;
};
