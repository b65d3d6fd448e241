#pragma once

#include <QList>
#include <QObject>
#include <memory>

struct wl_compositor;
struct wl_display;
struct wl_output;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct zwlr_layer_shell_v1;
struct zxdg_output_manager_v1;
struct zwlr_data_control_manager_v1;
struct zwlr_foreign_toplevel_manager_v1;
struct zwp_virtual_keyboard_manager_v1;
class QSocketNotifier;

// Our signals carry outputs, which Qt's type system sees only as pointers.
Q_DECLARE_OPAQUE_POINTER(wl_output*)

// Our own connection to the compositor, beside Qt's: the clipboard, the virtual keyboard and
// the list of windows are globals that need no surface, and their traffic then never waits
// behind drawing; the pill is a layer-shell surface, which Qt's windows cannot be. Events are read
// on the main thread as they come; requests go out at once.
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
    wl_compositor* compositor() const { return m_compositor; }
    wl_shm* shm() const { return m_shm; }
    zwlr_layer_shell_v1* layerShell() const { return m_layerShell; }
    zxdg_output_manager_v1* outputManager() const { return m_outputManager; }
    /// The outputs the compositor has announced, oldest first.
    QList<wl_output*> outputs() const;
    /// Device pixels per logical pixel on the output (its integer scale); 1 when unknown.
    int outputScale(wl_output* output) const;

    /// Sends what is queued.
    void flush();
    /// Sends what is queued and handles every event the compositor sent before answering;
    /// false when the connection broke.
    bool roundtrip();

signals:
    /// The compositor went away.
    void lost();
    /// An output came; one goes, and is destroyed once the handlers return.
    void outputAdded(wl_output* output);
    void outputRemoved(wl_output* output);
    /// The output's scale changed.
    void outputScaleChanged(wl_output* output);

private:
    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version);
    static void globalRemove(void* data, wl_registry* registry, uint32_t name);
    static void outputScale(void* data, wl_output* output, int32_t factor);
    static void outputDone(void* data, wl_output* output);
    void readEvents();

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    wl_seat* m_seat = nullptr;
    zwlr_data_control_manager_v1* m_dataControl = nullptr;
    zwp_virtual_keyboard_manager_v1* m_virtualKeyboards = nullptr;
    zwlr_foreign_toplevel_manager_v1* m_toplevels = nullptr;
    wl_compositor* m_compositor = nullptr;
    wl_shm* m_shm = nullptr;
    zwlr_layer_shell_v1* m_layerShell = nullptr;
    zxdg_output_manager_v1* m_outputManager = nullptr;
    struct Output {
        uint32_t name = 0;  // the global's, which is what its removal names
        wl_output* output = nullptr;
        int pendingScale = 1;
        int scale = 1;
    };
    Output* outputOf(wl_output* output);
    // Listened to from the bind on: the compositor describes an output once, right away.
    QList<Output> m_outputs;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
