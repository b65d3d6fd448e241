#pragma once

#include <optional>

#include "service/TextCleaner.h"

class Settings;

/// The rewrite a transcript gets, for dictations and saved recordings alike: a prompt in prompt
/// mode, else a clean-up while the setting is on (read at this moment), else none.
std::optional<TextCleaner::Mode> rewriteMode(bool promptMode, const Settings& settings);
