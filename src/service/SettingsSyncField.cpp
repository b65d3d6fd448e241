/*
 * Builds the fixed table of nine SettingsSyncField entries. Each entry binds a wire name to three
 * captureless lambdas over one SettingsSynced member, and differing() walks that table.
 */
#include "SettingsSyncField.h"

namespace {

// The member pointer is a template argument, so the lambdas capture nothing and convert to the
// plain function pointers the struct holds.
template <auto Member>
SettingsSyncField field(const char* name) {
    return SettingsSyncField{
        QString::fromLatin1(name),
        [](const SettingsSynced& record) { return (record.*Member).has_value(); },
        // std::optional's != is exactly the rule: absent equals absent, absent differs from
        // present, two present values compare (lists element by element).
        [](const SettingsSynced& a, const SettingsSynced& b) { return a.*Member != b.*Member; },
        [](SettingsSynced& target, const SettingsSynced& source) {
            target.*Member = source.*Member;
        },
    };
}

}  // namespace

const std::array<SettingsSyncField, 9>& SettingsSyncField::all() {
    // The table is built once, on first use; its order sets the order of the names that differing
    // returns.
    static const std::array<SettingsSyncField, 9> fields{
        field<&SettingsSynced::holdDelay>("holdDelay"),
        field<&SettingsSynced::languageCode>("languageCode"),
        field<&SettingsSynced::playSounds>("playSounds"),
        field<&SettingsSynced::cleanupEnabled>("cleanupEnabled"),
        field<&SettingsSynced::cleanupModel>("cleanupModel"),
        field<&SettingsSynced::shiftTogglesPromptMode>("shiftTogglesPromptMode"),
        field<&SettingsSynced::vocabulary>("vocabulary"),
        field<&SettingsSynced::disabledApps>("disabledApps"),
        field<&SettingsSynced::disabledSites>("disabledSites"),
    };
    return fields;
}

QStringList SettingsSyncField::differing(const SettingsSynced& a, const SettingsSynced& b) {
    // Example: records that differ only in playSounds and vocabulary give
    // ["playSounds","vocabulary"].
    QStringList names;
    for (const SettingsSyncField& f : all()) {
        if (f.differs(a, b)) {
            names << f.name;
        }
    }
    return names;
}
