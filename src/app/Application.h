#pragma once

#include <memory>

#include "platform/Platform.h"

class AppDelegate;
class Settings;
class OverlayWindow;

// The composition root: builds every long-lived object of the program over a desktop and
// hands them to the controller.
class Application {
public:
    /// overlayWindow: the desktop's pill window (drawn or headless).
    Application(Platform platform, Settings& settings, OverlayWindow& overlayWindow);
    ~Application();

    AppDelegate& controller();

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};
