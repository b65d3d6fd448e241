#pragma once

#include <QObject>
#include <memory>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwlr_data_control_manager_v1;
struct zwlr_foreign_toplevel_manager_v1;
struct zwp_virtual_keyboard_manager_v1;
class QSocketNotifier;

// Our own connection to the compositor, beside Qt's: the clipboard, the virtual keyboard and
// the list of windows are globals that need no surface, and their traffic then never waits
// behind drawing. Events are read on the main thread as they come; requests go out at once.
class WaylandConnection : public QObject {
    Q_OBJECT
public:
    explicit WaylandConnection(QObject* parent = nullptr);
    ~WaylandConnection() override;

    /// True when the compositor answered and the first seat was found.
    bool isConnected() const { return m_display && m_seat; }
    wl_display* display() const { return m_display; }
    wl_seat* seat() const { return m_seat; }
    zwlr_data_control_manager_v1* dataControl() const { return m_dataControl; }
    zwp_virtual_keyboard_manager_v1* virtualKeyboards() const { return m_virtualKeyboards; }
    zwlr_foreign_toplevel_manager_v1* toplevels() const { return m_toplevels; }

    /// Sends what is queued.
    void flush();
    /// Sends what is queued and handles every event the compositor sent before answering;
    /// false when the connection broke.
    bool roundtrip();

signals:
    /// The compositor went away.
    void lost();

private:
    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version);
    static void globalRemove(void* data, wl_registry* registry, uint32_t name);
    void readEvents();

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    wl_seat* m_seat = nullptr;
    zwlr_data_control_manager_v1* m_dataControl = nullptr;
    zwp_virtual_keyboard_manager_v1* m_virtualKeyboards = nullptr;
    zwlr_foreign_toplevel_manager_v1* m_toplevels = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
