#pragma once

#include "platform/InputEvent.h"

// The keys that, pressed with Alt held, belong to the desktop rather than to a dictation:
// switching windows (Tab, Shift+Tab, grave) and the window manager's function-key commands
// (F1 to F12: run, close, move, resize...). The one place to extend.
namespace DesktopShortcuts {
bool contains(const InputEvent& event);
}
