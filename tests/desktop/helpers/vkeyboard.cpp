// A keyboard for Wayland desktop tests, as a user's would be: a virtual keyboard of its own
// that presses and releases keys on command, one per line on standard input ("down Alt_L",
// "up Alt_L", key symbol names). It prints "ready" once the compositor has its keymap, then
// "ok" or "failed" after each command.
#include <xkbcommon/xkbcommon.h>

#include <unistd.h>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>

#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandKeySynthesizer.h"

namespace {

void report(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    WaylandConnection connection;
    WaylandKeySynthesizer keys(connection, [] { return QString(); });
    if (!keys.isUsable()) {
        report("failed");
        return 1;
    }
    report("ready");
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, count);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QList<QByteArray> words = pending.left(end).split(' ');
            pending.remove(0, end + 1);
            const xkb_keysym_t keysym =
                words.size() == 2 ? xkb_keysym_from_name(words[1].constData(), XKB_KEYSYM_NO_FLAGS)
                                  : XKB_KEY_NoSymbol;
            const bool posted =
                keysym != XKB_KEY_NoSymbol && keys.postKey(keysym, words[0] == "down");
            report(posted ? "ok" : "failed");
        }
    });
    return app.exec();
}
