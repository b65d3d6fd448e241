/*
 * Plays the desktop portal for tests on a bus connection of its own. The constructor attaches the
 * RemoteDesktop and GlobalShortcuts adaptors to the FakePortal object, puts one virtual object for
 * Close calls under the request and session subtrees, and then claims the portal name. Each
 * adaptor slot records the call, checks the session through checkSession, and answers through
 * answer(), which emits the Response signal on the request path before the slot returns its reply.
 * Sessions live in m_sessions, keyed by handle: createSession adds them, Start marks them started,
 * and a client's Close or the test's closeSession removes them. A Start can also be held until the
 * test calls answerStart.
 */
#include "FakePortal.h"

#include <QDBusConnectionInterface>
#include <QDBusVirtualObject>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalPrefix = QStringLiteral("org.freedesktop.portal.");

}  // namespace

// Takes the Close calls on Request and Session objects, whatever their path.
class FakePortalCloser : public QDBusVirtualObject {
public:
    explicit FakePortalCloser(FakePortal& portal) : m_portal(portal) {}
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // Returning false for any other member leaves the message unhandled by this object.
        if (message.member() != QLatin1String("Close")) {
            return false;
        }
        // The path is recorded whether it names a request or a session; for a request handle the
        // removal from m_sessions finds nothing.
        m_portal.closedByClient(message.path());
        // Close returns nothing, but the caller still waits for a reply, so an empty one is sent.
        connection.send(message.createReply());
        return true;
    }

private:
    FakePortal& m_portal;
};

FakePortal::FakePortal(Offers offers)
    : m_offers(offers),
      m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                          QStringLiteral("fake-portal"))),
      m_closer(std::make_unique<FakePortalCloser>(*this)) {
    // The shortcut type is registered with QtDBus before any adaptor is exported, because
    // BindShortcuts and ListShortcuts carry lists of it.
    PortalShortcut::registerType();
    // Only the offered interfaces get an adaptor. The adaptors are children of this object and are
    // exported with it through ExportAdaptors.
    if (m_offers.remoteDesktop) {
        new FakeRemoteDesktop(*this, this);
    }
    if (m_offers.globalShortcuts) {
        new FakeGlobalShortcuts(*this, this);
    }
    // The && chain stops at the first failing registration and leaves m_serving false. The name is
    // claimed last, after every object is in place. SubPath makes the closer receive every path
    // below .../request and .../session.
    m_serving = m_bus.registerObject(portalPath, this, QDBusConnection::ExportAdaptors) &&
                m_bus.registerVirtualObject(portalPath + QStringLiteral("/request"), m_closer.get(),
                                            QDBusConnection::SubPath) &&
                m_bus.registerVirtualObject(portalPath + QStringLiteral("/session"), m_closer.get(),
                                            QDBusConnection::SubPath) &&
                m_bus.registerService(portalService);
}

FakePortal::~FakePortal() {
    // The name is released first, then the subtrees and the main path.
    m_bus.unregisterService(portalService);
    m_bus.unregisterObject(portalPath + QStringLiteral("/request"));
    m_bus.unregisterObject(portalPath + QStringLiteral("/session"));
    m_bus.unregisterObject(portalPath);
}

QList<FakePortal::Call> FakePortal::callsTo(const QString& method) const {
    QList<Call> found;
    for (const Call& call : calls) {
        // The leading dot makes the match a whole method name. "Start" matches
        // "RemoteDesktop.Start" but not a name ending in "Restart", and it matches the method on
        // either interface.
        if (call.method.endsWith(QLatin1Char('.') + method)) {
            found << call;
        }
    }
    return found;
}

QString FakePortal::session(const QString& interface) const {
    // Empty when no session was accepted on that interface. The handle stays here after the
    // session is closed or refused later.
    return m_newest.value(interface);
}

QString FakePortal::shortName(const QString& interface) {
    // "org.freedesktop.portal.RemoteDesktop" becomes "RemoteDesktop"; an interface outside the
    // prefix comes back whole.
    return interface.startsWith(portalPrefix) ? interface.mid(portalPrefix.size()) : interface;
}

QString FakePortal::handle(const QDBusMessage& call, const QString& folder, const QString& token) {
    // The leading colon is dropped and the dots become underscores. For example, sender ":1.42",
    // folder "request" and token "t1" give /org/freedesktop/portal/desktop/request/1_42/t1.
    QString sender = call.service().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return portalPath + QLatin1Char('/') + folder + QLatin1Char('/') + sender + QLatin1Char('/') +
           token;
}

void FakePortal::record(const QDBusMessage& call, const QVariantMap& options) {
    calls << Call{shortName(call.interface()) + QLatin1Char('.') + call.member(), options};
}

QDBusObjectPath FakePortal::createSession(const QDBusMessage& call, const QVariantMap& options) {
    record(call, options);
    const QString token = options.value(QStringLiteral("session_handle_token")).toString();
    const QString path = handle(call, QStringLiteral("session"), token);
    const QString interface = shortName(call.interface());
    // A scripted non-zero CreateSession still returns a handle and sends a Response, but no
    // session is stored. Later calls on that handle are then rejected as "no such session".
    if (responses.value(QStringLiteral("CreateSession"), 0) == 0) {
        m_sessions.insert(path, Session{interface, call.service(), false});
        m_newest.insert(interface, path);
    }
    // WORKAROUND: xdg-desktop-portal 1.16 sends the session handle as a string, not an object
    // path; the fake does the same.
    return answer(call, options, {{QStringLiteral("session_handle"), path}});
}

bool FakePortal::checkSession(const QDBusMessage& call, const QDBusObjectPath& session,
                              bool started) {
    const auto found = m_sessions.constFind(session.path());
    QString reason;
    // The checks run in order and only the first failing one is recorded. A missing session, for
    // example, hides any owner mismatch.
    if (found == m_sessions.constEnd()) {
        reason = QStringLiteral("no such session");
    } else if (found->owner != call.service()) {
        reason = QStringLiteral("another client's session");
    } else if (found->interface != shortName(call.interface())) {
        reason = QStringLiteral("a session of another interface");
    } else if (started && !found->started) {
        reason = QStringLiteral("the session has not started");
    }
    if (!reason.isEmpty()) {
        rejected << call.member() + QStringLiteral(": ") + reason;
    }
    return reason.isEmpty();
}

QDBusObjectPath FakePortal::answer(const QDBusMessage& call, const QVariantMap& options,
                                   QVariantMap results) {
    // The request handle is built from the caller's handle_token, the path on which the client
    // waits for Response.
    const QString request = handle(call, QStringLiteral("request"),
                                   options.value(QStringLiteral("handle_token")).toString());
    // Codes are looked up by member name alone, so responses["CreateSession"] applies to both
    // interfaces.
    const uint response = responses.value(call.member(), 0);
    if (call.member() == QLatin1String("Start")) {
        // Start's session is its first argument, read from the message because answer() receives
        // only the options.
        const QString session = call.arguments().value(0).value<QDBusObjectPath>().path();
        // A held Start emits nothing and leaves the session unstarted. Only one Start is held at a
        // time, and a second one replaces the first.
        if (holdStart) {
            m_heldStart = request;
            m_heldStartSession = session;
            return QDBusObjectPath(request);
        }
        // Start reaches this point only after accepted() has found the session, so operator[]
        // updates an existing entry.
        m_sessions[session].started = response == 0;
    }
    // A non-zero code carries empty results. The signal is sent before the slot returns, so the
    // Response precedes the method reply on the bus.
    respond(request, response, response == 0 ? results : QVariantMap());
    return QDBusObjectPath(request);
}

void FakePortal::answerStart() {
    const uint response = responses.value(QStringLiteral("Start"), 0);
    // The session may have been closed while the Start waited; contains() keeps operator[] from
    // recreating it.
    if (m_sessions.contains(m_heldStartSession)) {
        m_sessions[m_heldStartSession].started = response == 0;
    }
    // std::exchange clears the held request. startResults are read now, so a test can change them
    // while the Start waits.
    respond(std::exchange(m_heldStart, QString()), response,
            response == 0 ? startResults : QVariantMap());
}

void FakePortal::respond(const QString& request, uint response, const QVariantMap& results) {
    emitSignal(request, QStringLiteral("org.freedesktop.portal.Request"),
               QStringLiteral("Response"), {response, results});
}

void FakePortal::emitSignal(const QString& path, const QString& interface, const QString& name,
                            const QVariantList& arguments) {
    QDBusMessage signal = QDBusMessage::createSignal(path, interface, name);
    signal.setArguments(arguments);
    m_bus.send(signal);
}

void FakePortal::closedByClient(const QString& path) {
    closed << path;
    m_sessions.remove(path);
}

void FakePortal::closeSession(const QString& handle) {
    // The session is dropped before the signal, so any later call on it is rejected as "no such
    // session".
    m_sessions.remove(handle);
    emitSignal(handle, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Closed"),
               {QVariantMap()});
}

QList<PortalShortcut> FakePortal::shortcuts() const {
    QList<PortalShortcut> answered;
    for (const PortalShortcut& shortcut : m_bound) {
        // Only the description is kept from what the client bound, and every shortcut gets the
        // current triggerDescription.
        answered << PortalShortcut{
            shortcut.id,
            {{QStringLiteral("description"), shortcut.properties.value("description")},
             {QStringLiteral("trigger_description"), triggerDescription}}};
    }
    return answered;
}

void FakePortal::activate(const QString& session, const QString& id, bool active) {
    // Sent on the portal path with the session, the shortcut id, a zero timestamp and empty
    // options.
    emitSignal(portalPath, portalPrefix + QStringLiteral("GlobalShortcuts"),
               active ? QStringLiteral("Activated") : QStringLiteral("Deactivated"),
               {QVariant::fromValue(QDBusObjectPath(session)), id, qulonglong(0), QVariantMap()});
}

void FakePortal::changeTrigger(const QString& session, const QString& trigger) {
    // The trigger is set first, so both this signal's list and any later ListShortcuts carry it.
    triggerDescription = trigger;
    emitSignal(portalPath, portalPrefix + QStringLiteral("GlobalShortcuts"),
               QStringLiteral("ShortcutsChanged"),
               {QVariant::fromValue(QDBusObjectPath(session)), QVariant::fromValue(shortcuts())});
}

bool FakePortalInterface::accepted(const QDBusObjectPath& session, const QVariantMap& options,
                                   bool started) {
    if (!started) {  // keys are kept apart, in keys
        m_portal.record(message(), options);
    }
    // When the session is refused, the error reply goes out through the portal's QDBusContext,
    // which keeps QtDBus from sending the slot's empty return value as a normal reply.
    if (!m_portal.checkSession(message(), session, started)) {
        m_portal.sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Invalid session"));
        return false;
    }
    return true;
}

QDBusObjectPath FakeRemoteDesktop::CreateSession(const QVariantMap& options) {
    return m_portal.createSession(message(), options);
}

QDBusObjectPath FakeRemoteDesktop::SelectDevices(const QDBusObjectPath& session,
                                                 const QVariantMap& options) {
    // A refused call returns an empty path, which goes nowhere because the error reply has
    // replaced it.
    return accepted(session, options, false) ? m_portal.answer(message(), options, {})
                                             : QDBusObjectPath();
}

QDBusObjectPath FakeRemoteDesktop::Start(const QDBusObjectPath& session, const QString&,
                                         const QVariantMap& options) {
    // The check passes started=false because Start is the call that starts the session.
    return accepted(session, options, false)
               ? m_portal.answer(message(), options, m_portal.startResults)
               : QDBusObjectPath();
}

void FakeRemoteDesktop::NotifyKeyboardKeysym(const QDBusObjectPath& session,
                                             const QVariantMap& options, int keysym, uint state) {
    // Only keys on a started session of the caller are kept; the others get the AccessDenied error
    // instead.
    if (accepted(session, options, true)) {
        m_portal.keys << std::pair{keysym, state};
    }
}

QDBusObjectPath FakeGlobalShortcuts::CreateSession(const QVariantMap& options) {
    return m_portal.createSession(message(), options);
}

QDBusObjectPath FakeGlobalShortcuts::BindShortcuts(const QDBusObjectPath& session,
                                                   const QList<PortalShortcut>& shortcuts,
                                                   const QString&, const QVariantMap& options) {
    // Each shortcut's properties are added to the recorded options under "shortcut <id>", so
    // callsTo("BindShortcuts") shows them.
    QVariantMap recorded = options;
    for (const PortalShortcut& shortcut : shortcuts) {
        recorded.insert(QStringLiteral("shortcut ") + shortcut.id, shortcut.properties);
    }
    if (!accepted(session, recorded, false)) {
        return {};
    }
    // The whole set is replaced before the response code is applied, so a BindShortcuts answered
    // with a non-zero code still changes what ListShortcuts returns.
    m_portal.bind(shortcuts);
    QVariantMap results;
    // With this off, the results lack the "shortcuts" key and the client learns the triggers only
    // from ListShortcuts.
    if (m_portal.bindAnswersShortcuts) {
        results.insert(QStringLiteral("shortcuts"), QVariant::fromValue(m_portal.shortcuts()));
    }
    return m_portal.answer(message(), options, results);
}

QDBusObjectPath FakeGlobalShortcuts::ListShortcuts(const QDBusObjectPath& session,
                                                   const QVariantMap& options) {
    return accepted(session, options, false)
               ? m_portal.answer(
                     message(), options,
                     {{QStringLiteral("shortcuts"), QVariant::fromValue(m_portal.shortcuts())}})
               : QDBusObjectPath();
}
