/*
 * Prompt mode wins over the clean-up setting, so a prompt item is rewritten even with clean-up
 * off.
 */
#include "RewriteMode.h"

#include "service/Settings.h"

std::optional<TextCleaner::Mode> rewriteMode(bool promptMode, const Settings& settings) {
    if (promptMode) {
        return TextCleaner::Mode::prompt;
    }
    if (settings.cleanupEnabled()) {
        return TextCleaner::Mode::cleanup;
    }
    return std::nullopt;
}
