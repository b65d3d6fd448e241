// Feeds arbitrary bytes to the usage-event state decoder; a state it accepts must be written
// as a file that reads back and writes out to the same bytes.
#include <cstddef>
#include <cstdint>

#include "service/AppEventsState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<AppEventsState> state = AppEventsState::fromJson(json);
    if (state) {
        const QByteArray written = state->toJson();
        const std::optional<AppEventsState> again = AppEventsState::fromJson(written);
        if (!again || again->toJson() != written) {
            __builtin_trap();
        }
    }
    return 0;
}
