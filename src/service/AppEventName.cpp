/*
 * Maps each usage event name to the lowercase, space-separated string sent to the service and
 * stored in the queue file. The event parser's reverse lookup compares against these same strings,
 * so changing one makes stored events carrying the old string unreadable.
 */
#include "AppEventName.h"

QString wireName(AppEventName name) {
    switch (name) {
        case AppEventName::signedIn:
            return QStringLiteral("app signed in");
        case AppEventName::microphoneGranted:
            return QStringLiteral("microphone granted");
        case AppEventName::accessibilityGuideShown:
            return QStringLiteral("accessibility guide shown");
        case AppEventName::accessibilityIconDragged:
            return QStringLiteral("accessibility icon dragged");
        case AppEventName::accessibilityReset:
            return QStringLiteral("accessibility reset");
        case AppEventName::accessibilityGranted:
            return QStringLiteral("accessibility granted");
        case AppEventName::firstDictationTyped:
            return QStringLiteral("first dictation typed");
        case AppEventName::dictationBlocked:
            return QStringLiteral("dictation blocked");
        case AppEventName::recordingFailed:
            return QStringLiteral("recording failed");
        case AppEventName::textInsertionFailed:
            return QStringLiteral("text insertion failed");
        case AppEventName::dictationSavedForLater:
            return QStringLiteral("dictation saved for later");
        case AppEventName::savedDictationTranscribed:
            return QStringLiteral("saved dictation transcribed");
    }
    // Reached only for a value outside the listed enumerators, such as a cast integer; the empty
    // string matches no stored name.
    return {};
}
