/*
 * Groups references to the long-lived objects the controller drives; it holds only references, so
 * copying it shares the objects, and each must outlive every holder.
 */
#pragma once

class AccountPort;
class AudioRecorder;
class Backend;
class KeystrokeCatcher;
class MainWindowPort;
class OverlayPort;
class PolisherPort;
class SettingsSyncPort;
class StatusMenuPort;
class TextInserter;
class Transcriber;
class UsageEventsPort;

// The long-lived objects the controller drives, built by the composition root.
struct AppDelegateParts {
    AudioRecorder& recorder;
    KeystrokeCatcher& keystrokes;
    OverlayPort& overlay;
    PolisherPort& polisher;
    MainWindowPort& mainWindow;
    StatusMenuPort& statusMenu;
    TextInserter& inserter;
    UsageEventsPort& events;
    AccountPort& account;
    SettingsSyncPort& settingsSync;
    Transcriber& transcriber;
    Backend& backend;
};
