#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class QDBusPendingCallWatcher;

// One call to a desktop portal method that answers through a Request object: the answer (the
// user's choice, often after a dialog) comes as the Response signal on that object, any time
// later. We subscribe before calling, on the path the portal derives from our unique name and a
// token we pass, so an answer given at once is not missed. Owned by its parent; deletes itself
// once answered. Main thread.
class PortalRequest : public QObject {
    Q_OBJECT
public:
    /// How the interaction ended: the portal's response codes.
    enum Response : uint { success = 0, cancelled = 1, ended = 2 };

    static QString service() { return QStringLiteral("org.freedesktop.portal.Desktop"); }
    static QString desktopPath() { return QStringLiteral("/org/freedesktop/portal/desktop"); }
    static QString sessionInterface() { return QStringLiteral("org.freedesktop.portal.Session"); }

    /// Calls interface.method(arguments..., options), options gaining a handle token. A call
    /// the portal refuses is answered as `ended`.
    static PortalRequest* call(const QDBusConnection& bus, const QString& interface,
                               const QString& method, const QVariantList& arguments,
                               QVariantMap options, QObject* parent);
    /// A fresh token for a request's or a session's handle, unique to this process.
    static QString newToken();
    /// The path of our object called token under the portal's folder (request or session).
    static QString handlePath(const QDBusConnection& bus, const QString& folder,
                              const QString& token);
    /// An object path in a portal's results: Debian's portal sends session handles as strings.
    static QString objectPath(const QVariant& value);
    /// Calls Close on a request or session object, not waiting for the answer.
    static void close(const QDBusConnection& bus, const QString& path, const QString& interface);

    ~PortalRequest() override;

signals:
    void answered(uint response, const QVariantMap& results);

private slots:
    void onResponse(uint response, const QVariantMap& results);

private:
    PortalRequest(const QDBusConnection& bus, const QString& method, QObject* parent);
    bool listen(const QString& path);
    void forget();
    void onReply(QDBusPendingCallWatcher* watcher);
    void finish(uint response, const QVariantMap& results);

    QDBusConnection m_bus;
    QString m_method;
    QString m_path;  // the Request object whose Response we listen to
    bool m_answered = false;
};
