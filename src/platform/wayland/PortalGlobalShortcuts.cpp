/*
 * Binds one hold-to-dictate shortcut through the GlobalShortcuts portal and turns its signals into
 * pressed() and released(). A PortalAccess runs the probe and the session. Once the session opens,
 * BindShortcuts is sent; its answer grants or fails the access and gives the trigger text, falling
 * back to ListShortcuts. Activated, Deactivated and ShortcutsChanged are heard for every session
 * on the desktop object and filtered by session path. m_held makes each hold emit one pressed()
 * and one released().
 */
#include "PortalGlobalShortcuts.h"

#include <utility>

#include "PortalProbe.h"
#include "PortalRequest.h"
#include "PortalSession.h"
#include "platform/Log.h"

namespace {

const QString globalShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

}  // namespace

PortalGlobalShortcuts::PortalGlobalShortcuts(QDBusConnection bus, QString preferredTrigger,
                                             QObject* parent)
    : QObject(parent),
      m_preferredTrigger(std::move(preferredTrigger)),
      m_access(new PortalAccess(
          bus, globalShortcuts, [](const QVariantMap&) { return true; }, this)) {
    PortalShortcut::registerType();
    // WORKAROUND: QtDBus 6.4 looks slot parameter types up by name, and QDBusObjectPath has
    // none until someone registers it: without this the first connection below fails.
    qRegisterMetaType<QDBusObjectPath>();
    connect(m_access, &PortalAccess::stateChanged, this, &PortalGlobalShortcuts::stateChanged);
    connect(m_access, &PortalAccess::sessionOpened, this, &PortalGlobalShortcuts::bindShortcuts);
    // A session the desktop closes in the middle of a hold still ends that hold with released().
    connect(m_access, &PortalAccess::sessionClosed, this, &PortalGlobalShortcuts::release);
    const QString service = PortalRequest::service();
    const QString path = PortalRequest::desktopPath();
    bus.connect(service, path, globalShortcuts, QStringLiteral("Activated"), this,
                SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    bus.connect(service, path, globalShortcuts, QStringLiteral("Deactivated"), this,
                SLOT(onDeactivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    bus.connect(service, path, globalShortcuts, QStringLiteral("ShortcutsChanged"), this,
                SLOT(onShortcutsChanged(QDBusObjectPath, QList<PortalShortcut>)));
}

PortalGlobalShortcuts::~PortalGlobalShortcuts() = default;

void PortalGlobalShortcuts::bindShortcuts() {
    // PortalSession::call prepends the session handle; the arguments here are the shortcut list
    // and an empty parent-window string.
    const PortalShortcut dictate{shortcutId(),
                                 {{QStringLiteral("description"), tr("Hold to dictate")},
                                  {QStringLiteral("preferred_trigger"), m_preferredTrigger}}};
    // No parent window: the dialog may come before any window of ours.
    connect(m_access->session().call(
                QStringLiteral("BindShortcuts"),
                {QVariant::fromValue(QList<PortalShortcut>{dictate}), QString()}, {}),
            &PortalRequest::answered, this, &PortalGlobalShortcuts::bound);
}

void PortalGlobalShortcuts::bound(uint response, const QVariantMap& results) {
    // fail closes the session; a cancelled dialog leaves the state refused.
    if (response != PortalRequest::success) {
        m_access->fail(response);
        return;
    }
    m_access->grant();
    const QVariant shortcuts = results.value(QStringLiteral("shortcuts"));
    if (shortcuts.isValid()) {
        readTrigger(PortalShortcut::listFrom(shortcuts));
    } else {
        // Some back ends answer the binding without the shortcuts: ask for them.
        listShortcuts();
    }
}

void PortalGlobalShortcuts::listShortcuts() {
    connect(
        m_access->session().call(QStringLiteral("ListShortcuts"), {}, {}), &PortalRequest::answered,
        this, [this](uint response, const QVariantMap& results) {
            // A failed listing is ignored: the trigger keeps its last value.
            if (response == PortalRequest::success) {
                readTrigger(PortalShortcut::listFrom(results.value(QStringLiteral("shortcuts"))));
            }
        });
}

void PortalGlobalShortcuts::readTrigger(const QList<PortalShortcut>& shortcuts) {
    for (const PortalShortcut& shortcut : shortcuts) {
        if (shortcut.id != shortcutId()) {
            continue;
        }
        // A missing trigger_description reads as an empty string, which stands for unknown.
        const QString trigger =
            shortcut.properties.value(QStringLiteral("trigger_description")).toString();
        // Only real changes are announced, so repeated answers with the same keys emit nothing.
        if (trigger != m_trigger) {
            m_trigger = trigger;
            emit triggerChanged(m_trigger);
        }
    }
}

bool PortalGlobalShortcuts::isOurs(const QDBusObjectPath& session, const QString& id) const {
    // Signals for other sessions or other ids, and any that arrive before the grant, are ignored.
    return state() == State::granted && session.path() == m_access->session().path() &&
           id == shortcutId();
}

void PortalGlobalShortcuts::onActivated(const QDBusObjectPath& session, const QString& id,
                                        qulonglong, const QVariantMap&) {
    // A second Activated with no Deactivated in between does not emit pressed() again.
    if (isOurs(session, id) && !m_held) {
        m_held = true;
        emit pressed();
    }
}

void PortalGlobalShortcuts::onDeactivated(const QDBusObjectPath& session, const QString& id,
                                          qulonglong, const QVariantMap&) {
    if (isOurs(session, id)) {
        release();
    }
}

void PortalGlobalShortcuts::onShortcutsChanged(const QDBusObjectPath& session,
                                               const QList<PortalShortcut>& shortcuts) {
    // Trigger updates are taken whenever the path matches, even before the grant.
    if (session.path() == m_access->session().path()) {
        readTrigger(shortcuts);
    }
}

void PortalGlobalShortcuts::release() {
    // Clears the flag and tests it in one step, so released() comes only after a pressed().
    if (std::exchange(m_held, false)) {
        emit released();
    }
}
