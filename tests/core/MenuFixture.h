#pragma once

#include <QFile>

#include "FakeHttpTransport.h"
#include "FakeTokenSource.h"
#include "core/AppDelegate.h"
#include "core/StatusMenu.h"
#include "fakes/FakeAccount.h"
#include "fakes/FakeCollaborators.h"
#include "fakes/FakeKeystrokes.h"
#include "fakes/FakeOverlay.h"
#include "fakes/FakePolisher.h"
#include "fakes/FakeRecorder.h"
#include "platform/sim/SimDesktop.h"
#include "service/Backend.h"
#include "service/Settings.h"
#include "service/Transcriber.h"
#include "service/UserDefaults.h"

// The controller with the real menu models on a simulated desktop; the other collaborators
// log into one list.
struct MenuFixture {
    SimDesktop desktop;
    UserDefaults defaults{desktop.paths.configHome()};
    Settings settings{defaults};
    QStringList log;
    FakeRecorder recorder{log};
    FakeKeystrokes keystrokes{log};
    FakeOverlay overlay{log};
    FakePolisher polisher{log};
    FakeMainWindow window{log};
    StatusMenu menu;
    FakeInserter inserter{log};
    FakeEvents events{log};
    FakeAccount account{log};
    FakeSettingsSync sync{log};
    FakeAccess access{log};
    FakeHttpTransport service;
    FakeTokenSource tokens;
    Backend backend{service, tokens, desktop.bundle, QStringLiteral("6.1.0")};
    Transcriber transcriber{backend, desktop.clock};
    AppNotifications notifications;
    AppDelegate controller{
        desktop.platform(), settings,
        AppDelegateParts{recorder, keystrokes, overlay, polisher, window, menu, inserter, events,
                         account, sync, access, transcriber, backend, notifications}};

    /// Launches and forgets what the launch logged.
    void launch() {
        controller.applicationDidFinishLaunching();
        desktop.clock.runPosted();
        log.clear();
    }
    /// An item of the tray menu.
    MenuItemModel& item(const QString& id) {
        auto* found = menu.statusItem()->menu()->item(id);
        Q_ASSERT(found);
        return *found;
    }
    /// Holds Alt alone past the default delay.
    void holdOption() {
        desktop.press(ModifierFlag::Option);
        desktop.advance(0.5);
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
