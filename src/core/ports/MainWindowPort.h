#pragma once

#include <optional>

#include "core/MainSection.h"

// The main window.
class MainWindowPort {
public:
    virtual ~MainWindowPort() = default;
    /// Shows the window on a page, or on its default page.
    virtual void show(std::optional<MainSection> section) = 0;
};
