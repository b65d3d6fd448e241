#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

#include "platform/Pasteboard.h"

class WaylandConnection;
struct zwlr_data_control_device_v1;
struct zwlr_data_control_offer_v1;
struct zwlr_data_control_source_v1;

// The clipboard through the data-control protocol, which lets a client that has no window in
// front read and set the selection. The change count grows with every selection the
// compositor announces, ours included. Reads wait for the owner (at most two seconds a
// representation) while still answering the compositor, so reading our own selection works.
// Main thread.
class WaylandPasteboard : public QObject, public Pasteboard {
    Q_OBJECT
public:
    explicit WaylandPasteboard(WaylandConnection& connection, QObject* parent = nullptr);
    ~WaylandPasteboard() override;

    /// True when the compositor offers data-control.
    bool isUsable() const { return m_device != nullptr; }

    long changeCount() const override { return m_changeCount; }
    QList<PasteboardItem> items() const override;
    long clearContents() override;
    /// Offers the items as one selection (Wayland has no more); false when the compositor took
    /// it away at once.
    bool writeItems(const QList<PasteboardItem>& items) override;
    std::optional<QString> string() const override;
    bool setString(const QString& text) override;
    /// True once another client asked for what we offered last (or the selection is not ours).
    bool ownContentsRead() const override { return m_read || !m_source; }

    /// The types our selection offers for the items: every type once, in order, plain UTF-8
    /// text also under the names older clients ask for.
    static QList<QPair<QString, QByteArray>> offered(const QList<PasteboardItem>& items);

private:
    static void dataOffer(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1*);
    static void selection(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1*);
    static void finished(void* data, zwlr_data_control_device_v1*);
    static void offerType(void* data, zwlr_data_control_offer_v1*, const char* type);
    static void send(void* data, zwlr_data_control_source_v1*, const char* type, int32_t fd);
    static void cancelled(void* data, zwlr_data_control_source_v1*);
    std::optional<QByteArray> receive(const QString& type) const;
    void dropSource();

    WaylandConnection& m_connection;
    zwlr_data_control_device_v1* m_device = nullptr;
    // Offers announced but not yet the selection, with their types.
    QHash<zwlr_data_control_offer_v1*, QStringList> m_announced;
    zwlr_data_control_offer_v1* m_selection = nullptr;
    QStringList m_selectionTypes;
    zwlr_data_control_source_v1* m_source = nullptr;
    QList<QPair<QString, QByteArray>> m_sourceData;
    long m_changeCount = 0;
    bool m_read = true;
    // Our own reads of our own selection are no paste.
    mutable bool m_readingOurs = false;
};
