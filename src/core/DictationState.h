#pragma once

#include <QString>

// What the controller is doing, as key bindings and scripts see it: recording (plainly or in
// prompt mode), rewriting a selection, or finishing a dictation whose recording has ended.
enum class DictationState { idle, recording, prompt, polishing, working };

/// The state's lower-case name ("idle", "recording", "prompt", "polishing", "working").
QString dictationStateName(DictationState state);
