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
    const unsigned key = chord == KeySynthesizer::Chord::Paste ? XKB_KEY_v : XKB_KEY_c;
    if (isTerminal(appId)) {
        return {{XKB_KEY_Control_L, true}, {XKB_KEY_Shift_L, true},   {key, true}, {key, false},
                {XKB_KEY_Shift_L, false},  {XKB_KEY_Control_L, false}};
    }
    return {{XKB_KEY_Control_L, true}, {key, true}, {key, false}, {XKB_KEY_Control_L, false}};
}
