#pragma once

#include <QFile>

#include "ControllerFixture.h"
#include "core/StatusMenu.h"

// The controller with the real menu models on a simulated desktop; the other collaborators
// log into one list.
struct MenuFixture : ControllerFixture<StatusMenu> {
    /// An item of the tray menu.
    MenuItemModel& item(const QString& id) {
        auto* found = menu.statusItem()->menu()->item(id);
        Q_ASSERT(found);
        return *found;
    }
    /// A whole dictation whose transcript is inserted after the keys typed meanwhile.
    void dictate(const QString& typed, const QString& transcript) {
        const QString path = desktop.paths.temporaryDirectory() + "/voxlin-menu.wav";
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.close();
        recorder.next.path = path;
        const QByteArray answer = QStringLiteral(R"({"text":"%1"})").arg(transcript).toUtf8();
        service.respond(200, answer);  // the transcript
        service.respond(200, answer);  // the clean-up, unchanged
        holdOption();
        keystrokes.buffer = typed;
        desktop.release(ModifierFlag::Option);
        desktop.advance(1);
    }
};
