#pragma once

class AccessPort;
class AccountPort;
class AppNotifications;
class Backend;
class KeystrokePort;
class MainWindowPort;
class OverlayPort;
class PolisherPort;
class RecorderPort;
class SettingsSyncPort;
class StatusMenuPort;
class TextInserterPort;
class Transcriber;
class UsageEventsPort;

// The long-lived objects the controller drives, built by the composition root.
struct AppDelegateParts {
    RecorderPort& recorder;
    KeystrokePort& keystrokes;
    OverlayPort& overlay;
    PolisherPort& polisher;
    MainWindowPort& mainWindow;
    StatusMenuPort& statusMenu;
    TextInserterPort& inserter;
    UsageEventsPort& events;
    AccountPort& account;
    SettingsSyncPort& settingsSync;
    AccessPort& access;
    Transcriber& transcriber;
    Backend& backend;
    AppNotifications& notifications;
};
