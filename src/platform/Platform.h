/*
 * The forward declarations let the struct hold references without including each service's header.
 * A Platform only refers to its services, so the backend that owns them must outlive every object
 * handed one.
 */
#pragma once

class Accessibility;
class AudioInput;
class BundleInfo;
class Clock;
class EventMonitor;
class KeySynthesizer;
class KeystrokeTap;
class LoginItem;
class NetworkPath;
class Pasteboard;
class Paths;
class ProcessLauncher;
class SoundPlayer;
class UserNotifications;
class Workspace;

// Every desktop service the program uses, handed to constructors. A backend owns them.
struct Platform {
    Clock& clock;
    EventMonitor& events;
    KeystrokeTap& tap;
    KeySynthesizer& keys;
    Pasteboard& pasteboard;
    Accessibility& accessibility;
    AudioInput& audio;
    Workspace& workspace;
    SoundPlayer& sounds;
    UserNotifications& notifications;
    NetworkPath& network;
    LoginItem& loginItem;
    ProcessLauncher& processes;
    BundleInfo& bundle;
    Paths& paths;
};
