#pragma once

#include <QList>
#include <QObject>
#include <QRect>

class WaylandConnection;
struct wl_output;
struct zxdg_output_v1;

// The compositor's outputs and where each lies in its logical layout (xdg-output), the space
// of Qt's y-down screen coordinates. Main thread.
class WaylandOutputs : public QObject {
    Q_OBJECT
public:
    explicit WaylandOutputs(WaylandConnection& connection, QObject* parent = nullptr);
    ~WaylandOutputs() override;

    struct Output {
        wl_output* output = nullptr;
        QRect geometry;
        int scale = 1;  // device pixels per logical pixel
    };
    /// The outputs whose place is known, oldest first.
    QList<Output> outputs() const;
    /// Where the output lies; empty when it is unknown.
    QRect geometry(wl_output* output) const;
    /// Device pixels per logical pixel on the output; 1 when unknown.
    int scale(wl_output* output) const;

signals:
    /// The output moved, was resized or scaled.
    void changed(wl_output* output);

private:
    struct Entry {
        wl_output* output = nullptr;
        zxdg_output_v1* details = nullptr;
        QRect pending;
        QRect geometry;
    };
    void add(wl_output* output);
    void remove(wl_output* output);
    static void logicalPosition(void* data, zxdg_output_v1* details, int32_t x, int32_t y);
    static void logicalSize(void* data, zxdg_output_v1* details, int32_t width, int32_t height);
    static void done(void* data, zxdg_output_v1* details);
    Entry* entryOf(zxdg_output_v1* details);

    WaylandConnection& m_connection;
    QList<Entry> m_entries;
};
