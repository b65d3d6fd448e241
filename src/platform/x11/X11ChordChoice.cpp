#include "X11ChordChoice.h"

#include <QByteArrayList>

namespace {

bool isXTerm(const QByteArray& windowClass) {
    return windowClass == "XTerm" || windowClass == "UXTerm";
}

bool usesControlShift(const QByteArray& windowClass) {
    static const QByteArrayList terminals{"gnome-terminal", "konsole", "xfce4-terminal", "kitty",
                                          "alacritty",      "tilix",   "terminator"};
    return terminals.contains(windowClass.toLower());
}

}  // namespace

std::optional<X11Chord> X11ChordChoice::choose(KeySynthesizer::Chord chord,
                                               const QByteArray& windowClass) {
    const bool paste = chord == KeySynthesizer::Chord::Paste;
    if (isXTerm(windowClass)) {
        if (!paste) {
            return std::nullopt;  // its selection is already PRIMARY; Ctrl+C is an interrupt
        }
        return X11Chord{{KeyRole::Shift}, XKB_KEY_Insert, true};
    }
    const xkb_keysym_t key = paste ? XKB_KEY_v : XKB_KEY_c;
    if (usesControlShift(windowClass)) {
        return X11Chord{{KeyRole::Control, KeyRole::Shift}, key, false};
    }
    return X11Chord{{KeyRole::Control}, key, false};
}
