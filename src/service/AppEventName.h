#pragma once

#include <QString>

// Onboarding and failure events sent to the service.
enum class AppEventName {
    signedIn,
    microphoneGranted,
    accessibilityGuideShown,
    accessibilityIconDragged,
    accessibilityReset,
    accessibilityGranted,
    firstDictationTyped,
    dictationBlocked,
    recordingFailed,
    textInsertionFailed,
    dictationSavedForLater,
    savedDictationTranscribed,
};

/// The name on the wire ("app signed in", ...).
QString wireName(AppEventName name);
