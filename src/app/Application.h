#pragma once

#include <QUrl>
#include <memory>
#include <optional>

#include "platform/Platform.h"

class AccessibilityGuide;
class AppDelegate;
class AppEvents;
class MainMenuModel;
class MainWindowPort;
struct MainWindowServices;
class GuidePanel;
class InstalledApplications;
class QObject;
class Settings;
class OverlayModel;
class OverlayWindow;
class StatusMenuModel;
class WindowList;

// The composition root: builds every long-lived object of the program over a desktop and
// hands them to the controller.
class Application {
public:
    /// overlayWindow: the desktop's pill window (drawn or headless); windowList: the
    /// desktop's windows, or none when it cannot list them; guideCard and guideCoach: the
    /// accessibility guide's windows, or none where no guide is drawn.
    Application(Platform platform, Settings& settings, OverlayWindow& overlayWindow,
                WindowList* windowList = nullptr, GuidePanel* guideCard = nullptr,
                GuidePanel* guideCoach = nullptr);
    ~Application();

    AppDelegate& controller();
    /// Hands the controller's requests to show the main window to the desktop's window.
    void setMainWindow(MainWindowPort& window);
    /// What the main window's models are built over.
    MainWindowServices mainWindowServices();
    /// The usage events, which the main window tells when a user appears.
    AppEvents& usageEvents();
    /// Builds the main window's page models once (installed: the desktop's applications, for
    /// the exceptions page) and returns them for the views; kept by this object.
    QObject* createPages(const InstalledApplications& installed);
    /// What the pill shows, for the desktop's pill view.
    OverlayModel& overlayModel();
    /// The accessibility guide, whose model the desktop's guide windows draw.
    AccessibilityGuide& accessibilityGuide();
    /// The tray item's model, for the desktop's tray view.
    StatusMenuModel& statusItem();
    /// The application's main menu, which the main window carries.
    MainMenuModel& mainMenu();
    /// The service's address, unless the information file gives none that is usable.
    std::optional<QUrl> serviceAddress() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};
