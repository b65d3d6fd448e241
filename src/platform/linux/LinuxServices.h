#pragma once

#include <functional>

#include "AtspiAccessibility.h"
#include "AutostartSettings.h"
#include "DbusUserNotifications.h"
#include "LogindWakeWatcher.h"
#include "QtAudioInput.h"
#include "QtNetworkPath.h"
#include "QtProcessLauncher.h"
#include "QtSoundPlayer.h"
#include "XdgAutostartItem.h"

class BundleInfo;
class Clock;
class Paths;

// The desktop services of a Linux session that are not tied to the display server: capture,
// sounds, accessibility, notifications, network state, wake from sleep, login item, launching.
// Create after the application object, on the main thread.
class LinuxServices {
public:
    /// inputTrusted answers whether the keyboard can be watched and keys posted; the display
    /// backend knows. The application id and executable come from the bundle.
    LinuxServices(Clock& clock, const Paths& paths, const BundleInfo& bundle,
                  std::function<bool()> inputTrusted, QString accessAdvice = {});

    QtAudioInput audio;
    QtSoundPlayer sounds;
    AtspiAccessibility accessibility;
    DbusUserNotifications notifications;
    QtNetworkPath network;
    /// Emits didWake(); connect it to the workspace's signal of the same name.
    LogindWakeWatcher wake;
    QtProcessLauncher processes;
    AutostartSettings autostartSettings;
    XdgAutostartItem loginItem;
};
