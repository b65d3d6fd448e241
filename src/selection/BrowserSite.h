#pragma once

#include <QSet>
#include <QString>
#include <optional>

#include "AXAttributes.h"
#include "platform/RunningApplication.h"

class Accessibility;

// Finds the website a browser shows in its focused tab, for the per-site exceptions. Walks
// the browser's accessibility tree for a web area and reads its address; every read gives up
// after 0.1 seconds and the walk is bounded, so a browser that does not answer costs little.
// Main thread only.
class BrowserSite {
public:
    /// Elements visited from the focused one upward (itself and its ancestors).
    static constexpr int upwardLimit = 40;
    /// Elements visited breadth-first from the window when the upward pass finds nothing.
    static constexpr int downwardLimit = 400;
    /// Seconds each attribute read may take.
    static constexpr double messagingTimeout = 0.1;

    explicit BrowserSite(Accessibility& accessibility);

    /// Application ids of the browsers whose page is looked up: the Chromium family and
    /// the others, under their names on every desktop.
    static const QSet<QString>& browsers();

    /// The lower-case host of the page in the browser's focused tab; none for anything that
    /// is not one of the browsers, and whenever no page can be found.
    std::optional<QString> host(const std::optional<RunningApplication>& application) const;

private:
    std::optional<QString> hostOf(const AXElement& element) const;

    AXAttributes m_ax;
};
