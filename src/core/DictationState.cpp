/*
 * Maps each dictation state to its lower-case name, which key bindings and scripts see.
 */
#include "DictationState.h"

QString dictationStateName(DictationState state) {
    switch (state) {
        case DictationState::recording:
            return QStringLiteral("recording");
        case DictationState::prompt:
            return QStringLiteral("prompt");
        case DictationState::polishing:
            return QStringLiteral("polishing");
        case DictationState::working:
            return QStringLiteral("working");
        // Idle leaves the switch for the final return, which also answers "idle" for any value
        // outside the listed ones.
        case DictationState::idle:
            break;
    }
    return QStringLiteral("idle");
}
