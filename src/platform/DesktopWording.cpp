/*
 * Rewrites user-visible text by running each row of a fixed pattern table over it in order,
 * replacing every match; the table is compiled once on first use.
 */
#include "DesktopWording.h"

#include <QRegularExpression>
#include <utility>

namespace {

struct Replacement {
    QRegularExpression pattern;
    QString replacement;
};

const std::vector<Replacement>& table() {
    // Glyph forms first, so that the bare words below do not split them.
    static const std::vector<Replacement> replacements = [] {
        // The word boundaries keep longer words such as "Options" or "Controller" unchanged.
        const std::pair<const char*, const char*> rows[] = {
            {"⌥ Option", "Alt"},
            {"⌃ Control", "Ctrl"},
            {"⇧ Shift", "Shift"},
            {"⌘ Command", "Super"},
            {"⌘V", "Ctrl+V"},
            {"⌘C", "Ctrl+C"},
            {"⌘Z", "Ctrl+Z"},
            {"\\bSystem Settings\\b", "Settings"},
            {"\\bmacOS\\b", "your desktop"},
            {"\\bOption\\b", "Alt"},
            {"\\bControl\\b", "Ctrl"},
        };
        std::vector<Replacement> result;
        for (const auto& [pattern, replacement] : rows) {
            result.push_back(
                {QRegularExpression(QString::fromUtf8(pattern)), QString::fromUtf8(replacement)});
        }
        return result;
    }();
    return replacements;
}

}  // namespace

QString DesktopWording::adapt(const QString& text) {
    QString result = text;
    // Row order matters: "⌃ Control" becomes "Ctrl" before the bare \bControl\b row runs, which
    // would otherwise leave "⌃ Ctrl".
    for (const auto& row : table()) {
        result.replace(row.pattern, row.replacement);
    }
    return result;
}
