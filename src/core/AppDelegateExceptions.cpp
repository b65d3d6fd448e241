// The tray item that turns the hotkeys off in the frontmost application or website.
#include "AppDelegate.h"
#include "platform/Workspace.h"
#include "service/Settings.h"

void AppDelegate::prepareDisableItem() {
    // Cleared first, so after an empty item a toggle left from an earlier opening does nothing.
    m_disableTarget.reset();
    const auto front = m_platform.workspace.frontmostApplication();
    // No frontmost application, one without an id, or this application itself gets the empty item.
    if (!front || front->bundleIdentifier.isEmpty() ||
        front->bundleIdentifier == m_platform.workspace.currentApplication().bundleIdentifier) {
        m_parts.statusMenu.setDisableItem(QString(), false, false);
        return;
    }
    const QString& id = front->bundleIdentifier;
    const bool appDisabled = m_settings.disabledApps().contains(id);
    // A browser that is not disabled as a whole offers its current site; a disabled browser falls
    // through to the application item so it can be turned back on.
    if (isBrowser && isBrowser(id) && !appDisabled) {
        // The hotkeys' lookup of the page a browser shows serves the menu too.
        const std::optional<QString> host = m_hotkey.frontmostSiteHost(*front);
        // Without a readable host there is nothing to offer.
        if (!host) {
            m_parts.statusMenu.setDisableItem(QString(), false, false);
            return;
        }
        const bool disabled = m_settings.isDisabled(host);
        m_disableTarget = DisableTarget{DisableTarget::Kind::site, *host, disabled};
        m_parts.statusMenu.setDisableItem(QStringLiteral("Disable on ") + *host, disabled, true);
        return;
    }
    const QString name =
        front->localizedName.isEmpty() ? QStringLiteral("this app") : front->localizedName;
    m_disableTarget = DisableTarget{DisableTarget::Kind::app, id, appDisabled};
    m_parts.statusMenu.setDisableItem(QStringLiteral("Disable in ") + name, appDisabled, true);
}

void AppDelegate::toggleDisabledInFrontApp() {
    if (!m_disableTarget) {
        return;
    }
    const DisableTarget target = *m_disableTarget;
    if (target.kind == DisableTarget::Kind::site) {
        // Writes the opposite of the state shown when the menu opened: a site shown as disabled is
        // enabled again.
        m_settings.setDisabledSite(!target.disabled, target.value);
    } else {
        m_settings.setDisabledApp(!target.disabled, target.value);
    }
}
