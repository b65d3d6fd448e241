#pragma once

#include <QObject>
#include <memory>

class QDBusServiceWatcher;
class QSocketNotifier;
struct xcb_connection_t;

// Tells when a tray host may have appeared: a StatusNotifierWatcher took its bus name, or an
// XEmbed tray announced its manager selection on the root window. Qt has no such signal of
// its own, and a panel often starts after the applications of the session.
class TrayHostWatcher : public QObject {
    Q_OBJECT
public:
    explicit TrayHostWatcher(QObject* parent = nullptr);
    ~TrayHostWatcher() override;

signals:
    void hostMayHaveAppeared();

private:
    void readX11Events();

    std::unique_ptr<QDBusServiceWatcher> m_bus;
    xcb_connection_t* m_connection = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    quint32 m_managerAtom = 0;
};
