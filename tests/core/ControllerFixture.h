#pragma once

#include <type_traits>

#include "FakeHttpTransport.h"
#include "FakeTokenSource.h"
#include "core/AppDelegate.h"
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

// The controller on a simulated desktop, every collaborator but the menu logging into one
// list; Menu is the real menu models or a fake that logs too.
template <class Menu>
struct ControllerFixture {
    SimDesktop desktop;
    UserDefaults defaults{desktop.paths.configHome()};
    Settings settings{defaults};
    QStringList log;
    FakeRecorder recorder{log};
    FakeKeystrokes keystrokes{log};
    FakeOverlay overlay{log};
    FakePolisher polisher{log};
    FakeMainWindow window{log};
    Menu menu = makeMenu();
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

    /// Holds Alt alone past the default delay.
    void holdOption() {
        desktop.press(ModifierFlag::Option);
        desktop.advance(0.5);
    }

private:
    Menu makeMenu() {
        if constexpr (std::is_constructible_v<Menu, QStringList&>) {
            return Menu(log);
        } else {
            return Menu();
        }
    }
};
