#pragma once

#include <QString>
#include <QStringList>
#include <array>

#include "SettingsSynced.h"

// One synchronised setting as the sync sees it: its wire name and the three record
// operations the per-field merge is made of.
struct SettingsSyncField {
    QString name;
    /// The field is present in the record.
    bool (*isSet)(const SettingsSynced& record);
    /// The field differs: one present and one absent, or both present and unequal.
    bool (*differs)(const SettingsSynced& a, const SettingsSynced& b);
    /// Sets the target's field to the source's, absent included.
    void (*copy)(SettingsSynced& target, const SettingsSynced& source);

    /// The nine fields in their fixed order (the order of the record's JSON keys).
    static const std::array<SettingsSyncField, 9>& all();
    /// The names of the fields where the two records differ, in that order.
    static QStringList differing(const SettingsSynced& a, const SettingsSynced& b);
};
