#include "DesktopShortcuts.h"

#include <algorithm>
#include <array>

namespace {

// Space stays the user's: it ends a word typed during a recording, which is typed back.
constexpr std::array desktopKeys{
    KeyCode::Tab, KeyCode::Grave, KeyCode::F1,  KeyCode::F2,  KeyCode::F3,
    KeyCode::F4,  KeyCode::F5,    KeyCode::F6,  KeyCode::F7,  KeyCode::F8,
    KeyCode::F9,  KeyCode::F10,   KeyCode::F11, KeyCode::F12,
};

}  // namespace

bool DesktopShortcuts::contains(const InputEvent& event) {
    return event.type == InputEventType::KeyDown && (event.modifierFlags & ModifierFlag::Alt) &&
           std::find(desktopKeys.begin(), desktopKeys.end(), event.keyCode) != desktopKeys.end();
}
