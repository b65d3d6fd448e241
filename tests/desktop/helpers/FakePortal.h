#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <utility>

#include "platform/wayland/PortalShortcut.h"

class FakePortalCloser;

// The desktop portal as a scripted peer on the session bus: it owns
// org.freedesktop.portal.Desktop on a connection of its own, exports RemoteDesktop and
// GlobalShortcuts with their real signatures, answers through Request objects and Response
// signals (the Response goes out before the method's reply, the order that catches a client
// that subscribes too late), records every call, and refuses what the real one refuses (a
// session that is not the caller's, keys before the session started). The test sets what the
// user answers and plays the desktop's signals.
class FakePortal : public QObject, public QDBusContext {
    Q_OBJECT
public:
    struct Offers {
        bool remoteDesktop = true;
        uint remoteDesktopVersion = 2;
        uint deviceTypes = 1 | 2;  // keyboard, pointer
        bool globalShortcuts = true;
    };
    struct Call {
        QString method;  // "Interface.Method", the interface without its common prefix
        QVariantMap options;
    };

    explicit FakePortal(Offers offers);
    ~FakePortal() override;

    /// Owns the name and serves the objects.
    bool isServing() const { return m_serving; }
    const Offers& offers() const { return m_offers; }

    // What the user and the desktop answer.
    /// Response codes by method name ("Start", "BindShortcuts"); success when absent.
    QMap<QString, uint> responses;
    QVariantMap startResults{{QStringLiteral("devices"), 1u}};
    /// Start's answer waits for answerStart(), as a dialog waits for the user.
    bool holdStart = false;
    void answerStart();
    QString triggerDescription = QStringLiteral("Alt+Space");
    /// Whether BindShortcuts answers with the shortcuts (some back ends leave them out).
    bool bindAnswersShortcuts = true;

    // What the portal saw.
    QList<Call> calls;
    QList<Call> callsTo(const QString& method) const;
    /// Keysyms and states, in the order they came.
    QList<std::pair<int, uint>> keys;
    /// Request and session handles the client closed.
    QStringList closed;
    /// Calls the real portal would have refused, with the reason.
    QStringList rejected;

    /// The newest session created on the interface ("RemoteDesktop", "GlobalShortcuts").
    QString session(const QString& interface) const;
    /// The desktop ends a session.
    void closeSession(const QString& handle);
    /// The desktop's Activated (active) or Deactivated signal.
    void activate(const QString& session, const QString& id, bool active);
    /// The desktop's ShortcutsChanged: the user picked other keys.
    void changeTrigger(const QString& session, const QString& trigger);

    // For the interfaces' adaptors.
    /// Records a call to the adaptor's interface.
    void record(const QDBusMessage& call, const QVariantMap& options);
    QDBusObjectPath createSession(const QDBusMessage& call, const QVariantMap& options);
    /// True when the session is the caller's, on the call's interface, and started if needed;
    /// else the reason is in rejected and the adaptor replies with an error.
    bool checkSession(const QDBusMessage& call, const QDBusObjectPath& session, bool started);
    /// The Request for a call, its Response sent already (or held, for a held Start).
    QDBusObjectPath answer(const QDBusMessage& call, const QVariantMap& options,
                           QVariantMap results);
    void closedByClient(const QString& path);
    QList<PortalShortcut> shortcuts() const;
    void bind(const QList<PortalShortcut>& shortcuts) { m_bound = shortcuts; }
    QDBusConnection bus() const { return m_bus; }

private:
    struct Session {
        QString interface;
        QString owner;  // the caller's unique name
        bool started = false;
    };
    static QString shortName(const QString& interface);
    static QString handle(const QDBusMessage& call, const QString& folder, const QString& token);
    void respond(const QString& request, uint response, const QVariantMap& results);
    void emitSignal(const QString& path, const QString& interface, const QString& name,
                    const QVariantList& arguments);

    Offers m_offers;
    QDBusConnection m_bus;
    bool m_serving = false;
    std::unique_ptr<FakePortalCloser> m_closer;
    QMap<QString, Session> m_sessions;
    QMap<QString, QString> m_newest;  // interface → session handle
    QString m_heldStart;              // the request and session of a Start that waits
    QString m_heldStartSession;
    QList<PortalShortcut> m_bound;
};

// What the fake's interfaces share: each call is recorded and checked against the sessions.
// QtDBus gives the call's context to the object an adaptor serves, the portal.
class FakePortalInterface : public QDBusAbstractAdaptor {
    Q_OBJECT
public:
    FakePortalInterface(FakePortal& portal, QObject* object)
        : QDBusAbstractAdaptor(object), m_portal(portal) {}

protected:
    /// Records the call and checks its session; replies with the real portal's error if not.
    bool accepted(const QDBusObjectPath& session, const QVariantMap& options, bool started);
    const QDBusMessage& message() const { return m_portal.message(); }

    FakePortal& m_portal;
};

class FakeRemoteDesktop : public FakePortalInterface {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.RemoteDesktop")
    Q_PROPERTY(uint version READ version)
    Q_PROPERTY(uint AvailableDeviceTypes READ availableDeviceTypes)
public:
    using FakePortalInterface::FakePortalInterface;
    uint version() const { return m_portal.offers().remoteDesktopVersion; }
    uint availableDeviceTypes() const { return m_portal.offers().deviceTypes; }

public slots:
    QDBusObjectPath CreateSession(const QVariantMap& options);
    QDBusObjectPath SelectDevices(const QDBusObjectPath& session, const QVariantMap& options);
    QDBusObjectPath Start(const QDBusObjectPath& session, const QString& parentWindow,
                          const QVariantMap& options);
    void NotifyKeyboardKeysym(const QDBusObjectPath& session, const QVariantMap& options,
                              int keysym, uint state);
};

class FakeGlobalShortcuts : public FakePortalInterface {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)
public:
    using FakePortalInterface::FakePortalInterface;
    uint version() const { return 1; }

public slots:
    QDBusObjectPath CreateSession(const QVariantMap& options);
    QDBusObjectPath BindShortcuts(const QDBusObjectPath& session,
                                  const QList<PortalShortcut>& shortcuts,
                                  const QString& parentWindow, const QVariantMap& options);
    QDBusObjectPath ListShortcuts(const QDBusObjectPath& session, const QVariantMap& options);
};
