#pragma once

// One change of an evdev device, decoded from its event records.
struct EvdevInput {
    enum class Kind { Key, Button, Wheel };
    enum Value { Up = 0, Down = 1, Repeat = 2 };

    Kind kind = Kind::Key;
    /// The evdev code: KEY_*, BTN_* or REL_WHEEL / REL_HWHEEL.
    int code = 0;
    /// Up, Down or Repeat for keys and buttons; the steps for a wheel.
    int value = 0;

    friend bool operator==(const EvdevInput&, const EvdevInput&) = default;
};
