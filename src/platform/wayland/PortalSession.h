#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class PortalRequest;

// A session of a desktop portal interface (remote desktop, global shortcuts): created through
// a request, closed by us or by the desktop, and closed when destroyed. It holds the request
// under way, so that closing drops it (and its dialog): no answer of an old session reaches
// the next one. Main thread.
class PortalSession : public QObject {
    Q_OBJECT
public:
    explicit PortalSession(QDBusConnection bus, QObject* parent = nullptr);
    ~PortalSession() override;

    /// Calls interface.CreateSession; created() tells how it went. Closes a session it holds.
    void create(const QString& interface);
    /// Calls interface.method(session handle, arguments..., options); the request is dropped
    /// when the session closes.
    PortalRequest* call(const QString& method, QVariantList arguments, const QVariantMap& options);
    /// Closes the session, if one is open or being created; closed() is not emitted for it.
    void close();

    bool isOpen() const { return !m_path.isEmpty(); }
    /// The session handle; empty while none is open.
    QString path() const { return m_path; }

signals:
    /// The portal's answer to CreateSession; on success the session is open.
    void created(uint response);
    /// The desktop ended the session.
    void closed();

private slots:
    void onClosed();

private:
    PortalRequest* send(const QString& method, const QVariantList& arguments,
                        const QVariantMap& options);
    void unsubscribe();

    QDBusConnection m_bus;
    QString m_interface;
    QString m_path;
    QPointer<PortalRequest> m_pending;
};
