#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

class PortalSession;

// The life of one permission from a desktop portal interface: unknown until the portal is
// asked whether it offers the interface, then a session that the user lets us have or not.
// The owner takes the interface's own steps between sessionOpened() and grant() or fail().
// Main thread.
class PortalAccess : public QObject {
    Q_OBJECT
public:
    enum class State {
        unknown,  // not probed yet
        absent,   // no portal, or it does not offer what we need
        idle,     // offered, no session (never asked, interrupted, or closed by the desktop)
        asking,   // the session is being set up; the desktop may be asking the user
        granted,  // the session is ours to use
        refused,  // the user said no
    };
    Q_ENUM(State)

    /// offered: whether the interface, by its properties, offers what we need.
    PortalAccess(QDBusConnection bus, QString interface,
                 std::function<bool(const QVariantMap& properties)> offered,
                 QObject* parent = nullptr);
    ~PortalAccess() override;

    /// Learns whether the interface is offered: the state becomes absent or idle.
    void probe();
    /// Creates a session, probing first when needed; does nothing while asking or granted.
    void request();
    /// The owner's last step went through.
    void grant();
    /// A step did not go through: closes the session; refused when the user cancelled.
    void fail(uint response);

    State state() const { return m_state; }
    /// The interface's properties, once probed.
    const QVariantMap& properties() const { return m_properties; }
    PortalSession& session() { return *m_session; }

signals:
    void stateChanged(PortalAccess::State state);
    /// The session exists: the owner's steps come next.
    void sessionOpened();
    /// The desktop ended the session.
    void sessionClosed();

private:
    void ask();
    void setState(State state);

    QDBusConnection m_bus;
    QString m_interface;
    std::function<bool(const QVariantMap&)> m_offered;
    PortalSession* m_session;
    State m_state = State::unknown;
    QVariantMap m_properties;
    bool m_wanted = false;  // request() came while probing
};
