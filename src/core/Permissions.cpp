/*
 * Sends the user toward microphone permission, asking when the user is undecided and opening the
 * settings pane otherwise.
 */
#include "Permissions.h"

#include "platform/AudioInput.h"
#include "platform/Workspace.h"

namespace Permissions {

void fixMicrophone(AudioInput& audio, Workspace& workspace, std::function<void()> answered) {
    if (audio.authorization() != AudioInput::Authorization::NotDetermined) {
        workspace.openSettingsPane(Workspace::SettingsPane::Microphone);
        return;
    }
    // answered runs whatever the answer; it is not called when the pane opens instead.
    audio.requestAccess([answered = std::move(answered)](bool) {
        if (answered) {
            answered();
        }
    });
}

bool resetAccessibility() {
    return true;
}

}  // namespace Permissions
