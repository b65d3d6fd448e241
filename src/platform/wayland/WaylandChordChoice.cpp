#include "WaylandChordChoice.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <QStringList>

namespace {

bool isTerminal(const QString& appId) {
    static const QStringList terminals{QStringLiteral("foot"),
                                       QStringLiteral("footclient"),
                                       QStringLiteral("kitty"),
                                       QStringLiteral("alacritty"),
                                       QStringLiteral("org.gnome.terminal"),
                                       QStringLiteral("org.gnome.console"),
                                       QStringLiteral("org.kde.konsole"),
                                       QStringLiteral("konsole"),
                                       QStringLiteral("xfce4-terminal"),
                                       QStringLiteral("com.gexperts.tilix"),
                                       QStringLiteral("terminator"),
                                       QStringLiteral("org.wezfurlong.wezterm"),
                                       QStringLiteral("com.mitchellh.ghostty")};
    return terminals.contains(appId.toLower());
}

}  // namespace

std::vector<std::pair<unsigned, bool>> WaylandChordChoice::strokes(KeySynthesizer::Chord chord,
                                                                   const QString& appId) {
    const WaylandChord keys = choose(chord, appId);
    std::vector<std::pair<unsigned, bool>> strokes{{XKB_KEY_Control_L, true}};
    if (keys.shift) {
        strokes.emplace_back(XKB_KEY_Shift_L, true);
    }
    strokes.insert(strokes.end(), {{keys.key, true}, {keys.key, false}});
    if (keys.shift) {
        strokes.emplace_back(XKB_KEY_Shift_L, false);
    }
    strokes.emplace_back(XKB_KEY_Control_L, false);
    return strokes;
}

WaylandChord WaylandChordChoice::choose(KeySynthesizer::Chord chord, const QString& appId) {
    const unsigned key = chord == KeySynthesizer::Chord::Paste ? XKB_KEY_v : XKB_KEY_c;
    return WaylandChord{isTerminal(appId), key};
}
