/*
 * Finds the host of the page a browser shows by walking its accessibility tree. host accepts only
 * application ids from browsers() and caps every read at messagingTimeout. It first climbs
 * AXParent from the focused element, then searches breadth-first from the focused or main window.
 * Both walks stop at the first element hostOf accepts: an AXWebArea whose AXURL has a non-empty
 * host.
 */
#include "BrowserSite.h"

#include <deque>

#include "CaretLocator.h"

namespace {

const QString parentAttribute = QStringLiteral("AXParent");

}  // namespace

BrowserSite::BrowserSite(Accessibility& accessibility) : m_ax(accessibility) {}

const QSet<QString>& BrowserSite::browsers() {
    // The lambda runs once, on the first call, merging the Chromium list with the other browsers;
    // later calls return the same set.
    static const QSet<QString> set = [] {
        const QStringList& chromium = CaretLocator::chromiumBrowsers();
        QSet<QString> all(chromium.begin(), chromium.end());
        all += {
            QStringLiteral("com.apple.Safari"),
            QStringLiteral("com.apple.SafariTechnologyPreview"),
            QStringLiteral("org.mozilla.firefox"),
            QStringLiteral("org.mozilla.firefoxdeveloperedition"),
            QStringLiteral("app.zen-browser.zen"),
            // The same browsers as Linux desktops name them.
            QStringLiteral("firefox"),
            QStringLiteral("firefox-esr"),
            QStringLiteral("zen"),
        };
        return all;
    }();
    return set;
}

std::optional<QString> BrowserSite::host(
    const std::optional<RunningApplication>& application) const {
    if (!application || application->bundleIdentifier.isEmpty() ||
        !browsers().contains(application->bundleIdentifier)) {
        return std::nullopt;
    }
    const AXElement app = m_ax.applicationElement(application->processIdentifier);
    m_ax.setMessagingTimeout(app, messagingTimeout);

    // The web area usually sits a few steps above the focused element.
    auto element = m_ax.element(app, QStringLiteral("AXFocusedUIElement"));
    // visited counts elements checked, the focused one included. The walk also stops when a parent
    // read gives none, which happens at the root.
    for (int visited = 0; element && visited < upwardLimit; ++visited) {
        if (auto found = hostOf(*element)) {
            return found;
        }
        element = m_ax.element(*element, parentAttribute);
    }

    // Nothing focused inside the page: search the window, bounded, since trees can be huge.
    auto window = m_ax.element(app, QStringLiteral("AXFocusedWindow"));
    if (!window) {
        window = m_ax.element(app, QStringLiteral("AXMainWindow"));
    }
    if (!window) {
        return std::nullopt;
    }
    // visited counts elements examined, not elements queued, so at most downwardLimit reads of
    // AXRole are made however wide the tree is. Null children are never queued.
    std::deque<AXElement> queue{*window};
    for (int visited = 0; !queue.empty() && visited < downwardLimit; ++visited) {
        const AXElement next = queue.front();
        queue.pop_front();
        if (auto found = hostOf(next)) {
            return found;
        }
        if (auto children = m_ax.elements(next, QStringLiteral("AXChildren"))) {
            for (const AXElement& child : *children) {
                if (child) {
                    queue.push_back(child);
                }
            }
        }
    }
    return std::nullopt;
}

std::optional<QString> BrowserSite::hostOf(const AXElement& element) const {
    if (m_ax.string(element, QStringLiteral("AXRole")) != QStringLiteral("AXWebArea")) {
        return std::nullopt;
    }
    const auto url = m_ax.urlOrString(element, QStringLiteral("AXURL"));
    if (!url) {
        return std::nullopt;
    }
    const QString host = url->host(QUrl::FullyEncoded).toLower();
    if (host.isEmpty()) {
        return std::nullopt;
    }
    return host;
}
