#pragma once

#include <QString>
#include <cstdint>

// Event types, numbered like the classic desktop event types so that a monitor's mask is
// the usual bit set (1 << type).
enum class InputEventType : int {
    LeftMouseDown = 1,
    LeftMouseUp = 2,
    RightMouseDown = 3,
    RightMouseUp = 4,
    KeyDown = 10,
    KeyUp = 11,
    FlagsChanged = 12,
    ScrollWheel = 22,
    OtherMouseDown = 25,
    OtherMouseUp = 26,
};

using EventMask = std::uint64_t;

/// The mask bit of one event type.
constexpr EventMask eventMaskBit(InputEventType type) {
    return EventMask{1} << static_cast<int>(type);
}

// Device-independent modifier bits. Backends translate their own key state to these values.
namespace ModifierFlag {
constexpr std::uint64_t CapsLock = 0x10000;
constexpr std::uint64_t Shift = 0x20000;
constexpr std::uint64_t Control = 0x40000;
constexpr std::uint64_t Alt = 0x80000;
constexpr std::uint64_t Super = 0x100000;
constexpr std::uint64_t NumericPad = 0x200000;
constexpr std::uint64_t Help = 0x400000;
constexpr std::uint64_t Function = 0x800000;
}  // namespace ModifierFlag

// Virtual key codes of the keys the program treats specially; backends map their key
// symbols onto these. Other keys carry any other code plus their characters.
namespace KeyCode {
constexpr int V = 9;
constexpr int C = 8;
constexpr int Return = 36;
constexpr int Tab = 48;
constexpr int Space = 49;
constexpr int Delete = 51;  // BackSpace
constexpr int Escape = 53;
constexpr int Super = 55;
constexpr int Shift = 56;
constexpr int CapsLock = 57;
constexpr int Alt = 58;
constexpr int Control = 59;
constexpr int RightShift = 60;
constexpr int RightAlt = 61;
constexpr int RightControl = 62;
constexpr int KeypadEnter = 76;
constexpr int Grave = 50;
constexpr int F1 = 122;
constexpr int F2 = 120;
constexpr int F3 = 99;
constexpr int F4 = 118;
constexpr int F5 = 96;
constexpr int F6 = 97;
constexpr int F7 = 98;
constexpr int F8 = 100;
constexpr int F9 = 101;
constexpr int F10 = 109;
constexpr int F11 = 103;
constexpr int F12 = 111;
}  // namespace KeyCode

// Phase of a scroll's coasting after the user lifted the fingers.
enum class MomentumPhase { None, Began, Changed, Ended };

// One keyboard, mouse or modifier event as the monitors and the keystroke tap see it.
struct InputEvent {
    InputEventType type = InputEventType::KeyDown;
    int keyCode = 0;
    std::uint64_t modifierFlags = 0;
    /// Text the key produces with Shift applied and Alt ignored (empty for other keys).
    QString characters;
    bool isAutoRepeat = false;
    MomentumPhase momentumPhase = MomentumPhase::None;
    /// The event source's user data; our own synthetic keys carry KeyEventMarker::value.
    std::uint32_t sourceUserData = 0;
    /// The desktop's own number for the key (an X keycode), for playing it again.
    std::uint32_t nativeKeyCode = 0;
};

namespace KeyEventMarker {
/// Written into every key event we synthesise, so that our own monitors ignore them.
constexpr std::uint32_t value = 0x566F584C;  // "VoXL"
}  // namespace KeyEventMarker
