// Feeds arbitrary bytes to the settings record's JSON decoder; a record it accepts must come
// back unchanged through its own JSON form.
#include <cstddef>
#include <cstdint>

#include "service/SettingsSynced.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<SettingsSynced> record = SettingsSynced::fromJson(json);
    if (record) {
        const std::optional<SettingsSynced> again = SettingsSynced::fromJson(record->toJson());
        if (!again || !(*again == *record)) {
            __builtin_trap();
        }
    }
    return 0;
}
