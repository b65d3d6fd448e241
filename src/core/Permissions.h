#pragma once

#include <functional>

class AudioInput;
class Workspace;

// Sending the user to the desktop's permission settings, for the home page and the access
// guide.
namespace Permissions {

/// Asks for microphone access when the user has not decided yet, calling answered once the
/// answer is in; otherwise opens the desktop's microphone settings (nothing opens where the
/// desktop has none).
void fixMicrophone(AudioInput& audio, Workspace& workspace, std::function<void()> answered);

/// Forgets a stale accessibility grant so a fresh one can be made. This desktop keeps no such
/// grant, so there is nothing to reset: it reports success.
bool resetAccessibility();

}  // namespace Permissions
