#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class WaylandConnection;
struct zwlr_foreign_toplevel_handle_v1;
struct wl_array;
struct wl_output;

// The desktop's windows through the foreign-toplevel protocol (wlroots compositors): which
// application's window is active, announced as it changes. Main thread.
class WaylandToplevels : public QObject {
    Q_OBJECT
public:
    explicit WaylandToplevels(WaylandConnection& connection, QObject* parent = nullptr);
    ~WaylandToplevels() override;

    /// True when the compositor lists its windows.
    bool isUsable() const { return m_usable; }
    /// The app id of the active window; empty when none is active or it has no id.
    QString activeAppId() const;
    /// An id of the active window for as long as it lives; none when none is active.
    std::optional<quint64> activeWindow() const;
    /// An output that shows the active window; null when none is known.
    wl_output* activeOutput() const;

signals:
    /// Another window became active (appId may be empty).
    void activeChanged(const QString& appId);

private:
    struct Toplevel {
        quint64 id = 0;  // ours: a handle's address may come back for another window
        QString appId;
        bool activated = false;
        QList<wl_output*> outputs;
    };
    static void toplevel(void* data, struct zwlr_foreign_toplevel_manager_v1*,
                         zwlr_foreign_toplevel_handle_v1* handle);
    static void managerFinished(void* data, struct zwlr_foreign_toplevel_manager_v1*);
    static void appId(void* data, zwlr_foreign_toplevel_handle_v1* handle, const char* id);
    static void outputEnter(void* data, zwlr_foreign_toplevel_handle_v1* handle, wl_output* output);
    static void outputLeave(void* data, zwlr_foreign_toplevel_handle_v1* handle, wl_output* output);
    static void state(void* data, zwlr_foreign_toplevel_handle_v1* handle, wl_array* states);
    static void done(void* data, zwlr_foreign_toplevel_handle_v1* handle);
    static void closed(void* data, zwlr_foreign_toplevel_handle_v1* handle);
    Toplevel& pendingOf(zwlr_foreign_toplevel_handle_v1* handle);
    void settle();
    void forgetOutput(wl_output* output);

    WaylandConnection& m_connection;
    bool m_usable = false;
    // Each window's state as last completed, and as announced since.
    QHash<zwlr_foreign_toplevel_handle_v1*, Toplevel> m_done;
    QHash<zwlr_foreign_toplevel_handle_v1*, Toplevel> m_pending;
    zwlr_foreign_toplevel_handle_v1* m_active = nullptr;
    quint64 m_lastId = 0;
};
