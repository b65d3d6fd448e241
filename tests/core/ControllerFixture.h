#pragma once

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include "FakeHttpTransport.h"
#include "FakeTokenSource.h"
#include "FakeUsageEvents.h"
#include "core/AppDelegate.h"
#include "core/AudioRecorder.h"
#include "core/KeystrokeCatcher.h"
#include "core/TextInserter.h"
#include "fakes/FakeAccount.h"
#include "fakes/FakeCollaborators.h"
#include "fakes/FakeOverlay.h"
#include "fakes/FakePolisher.h"
#include "fakes/SlowTransport.h"
#include "platform/sim/SimDesktop.h"
#include "service/Backend.h"
#include "service/Settings.h"
#include "service/Transcriber.h"
#include "service/TransportError.h"
#include "service/UserDefaults.h"
#include "window/models/StatusMenu.h"

/// One property of a recorded event; a word that names no value when it is missing.
inline AppEventValue eventValue(const AppEventProperties& properties, const QString& key) {
    return properties.value(key, QStringLiteral("<missing %1>").arg(key));
}

// The controller on a simulated desktop with the real recorder, keystroke catcher, text
// inserter, transcriber and service client over a scripted transport; the pill, the account,
// the usage events and (unless the real menu models are asked for) the menus log into one list.
struct ControllerFixture {
    enum class Menus { logged, real };
    SimDesktop desktop;
    UserDefaults defaults{desktop.paths.configHome()};
    Settings settings{defaults};
    QStringList log;
    FakeHttpTransport service;
    SlowTransport transport{service, desktop.clock};
    FakeTokenSource tokens;
    Backend backend{transport, tokens, desktop.bundle, QStringLiteral("6.1.0")};
    Transcriber transcriber{backend, desktop.clock};
    FakeUsageEvents events{&log};
    AudioRecorder recorder{desktop.audio, desktop.paths};
    KeystrokeCatcher keystrokes{desktop.tap};
    TextInserter inserter{desktop.pasteboard, desktop.keys, desktop.accessibility, desktop.clock,
                          events};
    FakeOverlay overlay{log};
    FakePolisher polisher{log};
    FakeMainWindow window{log};
    FakeStatusMenu loggedMenu{log};
    StatusMenu menu;
    Menus menus = Menus::logged;
    FakeAccount account{log};
    FakeSettingsSync sync{log};
    AppDelegate controller{
        desktop.platform(), settings,
        AppDelegateParts{recorder, keystrokes, overlay, polisher, window, menuPort(), inserter,
                         events, account, sync, transcriber, backend}};
    /// Whether the controller asked for attempts without accessibility access to be watched.
    bool watchingBlocked = false;

    explicit ControllerFixture(Menus kind = Menus::logged) : menus(kind) {
        alignWallClock();
        QObject::connect(&controller, &AppDelegate::applicationToPrepare,
                         [this](const RunningApplication& app) {
                             log << QStringLiteral("caret.prepare %1").arg(app.bundleIdentifier);
                         });
        QObject::connect(&controller, &AppDelegate::accessibilityGuideWanted,
                         [this] { log << QStringLiteral("guide.arm"); });
        QObject::connect(&controller, &AppDelegate::watchBlockedDictations, [this](bool on) {
            log << (on ? QStringLiteral("watcher.start") : QStringLiteral("watcher.stop"));
            watchingBlocked = on;
        });
    }

    /// Saved recordings are dated by the file system in real time, while virtual time runs
    /// ahead of it: this sets the virtual wall clock to the real time again.
    void alignWallClock() {
        desktop.clock.shiftWallTime(
            desktop.clock.wallTime().msecsTo(QDateTime::currentDateTimeUtc()) / 1000.0);
    }

    /// Launches and forgets what the launch logged.
    void launch() {
        controller.applicationDidFinishLaunching();
        desktop.clock.runPosted();
        log.clear();
    }

    /// An item of the tray menu (with the real menu models).
    MenuItemModel& item(const QString& id) {
        auto* found = menu.statusItem()->menu()->item(id);
        Q_ASSERT(found);
        return *found;
    }

    /// Holds Alt alone until the recording starts.
    void startDictation(bool promptMode = false) {
        desktop.press(ModifierFlag::Alt);
        desktop.advance(settings.holdDelay());
        if (promptMode) {
            desktop.press(ModifierFlag::Shift);
        }
    }
    /// Speaks at the given loudness (0 to 1 of full scale) for the given seconds.
    void speak(double seconds, double amplitude = 0.5) {
        desktop.audio.feedTone(amplitude, seconds);
        desktop.advance(seconds);
    }
    /// Lets go of every key; the pipeline starts on the next turn.
    void release() { desktop.setModifiers(0); }
    /// A whole dictation with keys typed on the way.
    void dictate(const QString& typed = {}, bool promptMode = false) {
        startDictation(promptMode);
        desktop.typeText(typed);
        speak(1.0);
        release();
        desktop.clock.runPosted();
    }

    /// Scripts a transcript.
    void answer(const QString& text) {
        service.respond(200, QJsonDocument(QJsonObject{{"text", text}}).toJson());
    }
    /// Scripts the same transport failure for every attempt of one transcription.
    void failTranscription(TransportError::Code code) {
        for (int i = 0; i < 3; ++i) {
            service.fail(TransportError::make(code));
        }
    }

    StatusMenuPort& menuPort() {
        return menus == Menus::real ? static_cast<StatusMenuPort&>(menu) : loggedMenu;
    }

    /// The files in a folder by name.
    static QStringList files(const QString& folder) {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }
    QStringList recordingFiles() const { return files(AudioRecorder::folder(desktop.paths)); }
    QStringList savedFiles() const { return files(controller.pendingRecordings().folder()); }
    /// A recording saved earlier, made of the given bytes.
    void saveRecording(bool promptMode, const QByteArray& audio = "RIFF") {
        const QString path = desktop.paths.temporaryDirectory() + "/earlier.wav";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(audio);
        file.close();
        QVERIFY(controller.pendingRecordings().save(path, promptMode));
    }

    /// The path of every request sent, in order.
    QStringList requestPaths() const {
        QStringList paths;
        for (const HttpRequest& request : service.requests()) {
            paths << request.url.path();
        }
        return paths;
    }
    /// The JSON body of a request.
    QJsonObject body(int index) const {
        return QJsonDocument::fromJson(*service.requests().at(index).body).object();
    }
    /// The messages the pill showed, in order.
    QStringList messages() const {
        QStringList result;
        for (const QString& line : log) {
            if (line.startsWith("overlay.message ")) {
                result << line.mid(16);
            }
        }
        return result;
    }
};
