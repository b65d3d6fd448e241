/*
 * Reads and writes the Wayland clipboard through wlr data-control, which lets a client see and set
 * the selection without keyboard focus. Device events collect each offer's MIME types; the
 * selection event keeps the current offer and its types and increments the change count. Reading
 * asks the offer to write into a pipe, then polls that pipe while still dispatching the display.
 * Writing creates a source offering each type. The compositor's send events are answered from
 * m_sourceData on thread-pool threads.
 */
#include "WaylandPasteboard.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>

#include <QDeadlineTimer>
#include <QScopedValueRollback>
#include <QThreadPool>
#include <csignal>

#include "WaylandConnection.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

namespace {

// The limit covers the whole transfer of one type, not each individual read.
constexpr int readTimeoutMs = 2000;

// The order in which string() looks for text, and the aliases added next to plain text when
// writing.
const QStringList textTypes{PasteboardType::plainText, QStringLiteral("text/plain"),
                            QStringLiteral("UTF8_STRING"), QStringLiteral("STRING"),
                            QStringLiteral("TEXT")};

// Writes everything, then closes; a reader that leaves early only ends the write.
void writeAll(int fd, const QByteArray& data) {
    // Retries on EINTR. Any other error, or a zero count, ends the write. One such error is EPIPE
    // from a reader that left early, which arrives as an error because the constructor ignores
    // SIGPIPE.
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t written = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            break;
        }
        done += written;
    }
    ::close(fd);
}

}  // namespace

WaylandPasteboard::WaylandPasteboard(WaylandConnection& connection, QObject* parent)
    : QObject(parent), m_connection(connection) {
    if (!connection.dataControl() || !connection.seat()) {
        return;
    }
    // A reader that closes its end early must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    static const zwlr_data_control_device_v1_listener deviceListener{
        &WaylandPasteboard::dataOffer, &WaylandPasteboard::selection, &WaylandPasteboard::finished,
        nullptr};
    m_device =
        zwlr_data_control_manager_v1_get_data_device(connection.dataControl(), connection.seat());
    zwlr_data_control_device_v1_add_listener(m_device, &deviceListener, this);
    // The roundtrip delivers the current selection and its types before the constructor returns,
    // so the first read sees them.
    m_connection.roundtrip();
}

WaylandPasteboard::~WaylandPasteboard() {
    dropSource();
    for (auto it = m_announced.cbegin(); it != m_announced.cend(); ++it) {
        zwlr_data_control_offer_v1_destroy(it.key());
    }
    if (m_selection) {
        zwlr_data_control_offer_v1_destroy(m_selection);
    }
    if (m_device) {
        zwlr_data_control_device_v1_destroy(m_device);
    }
    m_connection.flush();
}

void WaylandPasteboard::dataOffer(void* data, zwlr_data_control_device_v1*,
                                  zwlr_data_control_offer_v1* offer) {
    static const zwlr_data_control_offer_v1_listener offerListener{&WaylandPasteboard::offerType};
    auto* self = static_cast<WaylandPasteboard*>(data);
    // The offer's types arrive afterwards in offerType events. They are collected here until a
    // selection event claims the offer.
    self->m_announced.insert(offer, {});
    zwlr_data_control_offer_v1_add_listener(offer, &offerListener, self);
}

void WaylandPasteboard::offerType(void* data, zwlr_data_control_offer_v1* offer, const char* type) {
    auto* self = static_cast<WaylandPasteboard*>(data);
    const auto it = self->m_announced.find(offer);
    if (it != self->m_announced.end()) {
        it->append(QString::fromUtf8(type));
    }
}

void WaylandPasteboard::selection(void* data, zwlr_data_control_device_v1*,
                                  zwlr_data_control_offer_v1* offer) {
    auto* self = static_cast<WaylandPasteboard*>(data);
    if (self->m_selection) {
        zwlr_data_control_offer_v1_destroy(self->m_selection);
    }
    self->m_selection = offer;
    // take() moves the types out of m_announced. A null offer means the clipboard is empty and
    // leaves no types.
    self->m_selectionTypes = offer ? self->m_announced.take(offer) : QStringList();
    // Counts every selection event, including those that follow this program's own writes and
    // clears.
    ++self->m_changeCount;
}

void WaylandPasteboard::finished(void* data, zwlr_data_control_device_v1*) {
    auto* self = static_cast<WaylandPasteboard*>(data);
    // After finished the device is gone: writeItems() then returns false, and clearContents()
    // returns the count unchanged.
    zwlr_data_control_device_v1_destroy(self->m_device);
    self->m_device = nullptr;
}

void WaylandPasteboard::send(void* data, zwlr_data_control_source_v1*, const char* type,
                             int32_t fd) {
    auto* self = static_cast<WaylandPasteboard*>(data);
    // Requests arriving while receive() runs come from this program and do not set m_read. A
    // request from any other client does set it.
    if (!self->m_readingOurs) {
        self->m_read = true;
    }
    const QString wanted = QString::fromUtf8(type);
    QByteArray bytes;
    // A type that is not in m_sourceData gets an empty array, so its reader sees an empty
    // transfer.
    for (const auto& [name, value] : std::as_const(self->m_sourceData)) {
        if (name == wanted) {
            bytes = value;
            break;
        }
    }
    // The reader may be this thread, waiting in receive(): write from another one.
    QThreadPool::globalInstance()->start([fd, bytes] { writeAll(fd, bytes); });
}

void WaylandPasteboard::cancelled(void* data, zwlr_data_control_source_v1* source) {
    auto* self = static_cast<WaylandPasteboard*>(data);
    // A cancelled older source is only destroyed. Cancelling the current one also drops the data
    // it offered.
    if (source == self->m_source) {
        self->dropSource();
    } else {
        zwlr_data_control_source_v1_destroy(source);
    }
}

void WaylandPasteboard::dropSource() {
    if (m_source) {
        zwlr_data_control_source_v1_destroy(m_source);
        m_source = nullptr;
    }
    m_sourceData.clear();
}

std::optional<QByteArray> WaylandPasteboard::receive(const QString& type) const {
    int fds[2];
    // Without a selection there is nothing to read, and the result is nullopt rather than empty
    // data.
    if (!m_selection || ::pipe2(fds, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    // m_readingOurs goes back to its old value on every return, including a timeout.
    const QScopedValueRollback reading(m_readingOurs, true);
    zwlr_data_control_offer_v1_receive(m_selection, type.toUtf8().constData(), fds[1]);
    ::close(fds[1]);
    m_connection.flush();
    wl_display* display = m_connection.display();
    QByteArray data;
    const QDeadlineTimer deadline(readTimeoutMs);
    while (true) {
        // Answer the compositor meanwhile: the owner may be this program.
        wl_display_dispatch_pending(display);
        wl_display_flush(display);
        pollfd watched[2] = {{fds[0], POLLIN, 0}, {wl_display_get_fd(display), POLLIN, 0}};
        const int left = int(deadline.remainingTime());
        // The wait shrinks with the deadline. For example, with 500 ms left, poll waits at most
        // 500 ms. A timeout or a poll error throws away any partial data and returns nullopt.
        if (left <= 0 || ::poll(watched, 2, left) <= 0) {
            ::close(fds[0]);
            return std::nullopt;
        }
        if (watched[1].revents & POLLIN) {
            wl_display_dispatch(display);
        }
        if (watched[0].revents & (POLLIN | POLLHUP)) {
            char buffer[16384];
            const ssize_t count = ::read(fds[0], buffer, sizeof buffer);
            if (count < 0 && errno == EINTR) {
                continue;
            }
            // 0 is the end of the data. A read error other than EINTR also ends the loop, and the
            // bytes read so far are returned.
            if (count <= 0) {
                break;
            }
            data.append(buffer, count);
        }
    }
    ::close(fds[0]);
    return data;
}

QList<PasteboardItem> WaylandPasteboard::items() const {
    if (!m_selection) {
        return {};
    }
    // Read from a copy: answering the compositor may replace the selection meanwhile.
    const QStringList types = m_selectionTypes;
    PasteboardItem item;
    for (const QString& type : types) {
        // Each type is a separate transfer. A type that fails is left out, and only an item with
        // no representations at all becomes an empty list.
        if (const auto data = receive(type)) {
            item.representations.append({type, *data});
        }
    }
    if (item.representations.isEmpty()) {
        return {};
    }
    return {item};
}

std::optional<QString> WaylandPasteboard::string() const {
    // Only the first type of textTypes, in that list's order, that the selection offers is read.
    // If that read fails, no later text type is tried.
    for (const QString& type : textTypes) {
        if (m_selectionTypes.contains(type)) {
            if (const auto data = receive(type)) {
                return QString::fromUtf8(*data);
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

QList<QPair<QString, QByteArray>> WaylandPasteboard::offered(const QList<PasteboardItem>& items) {
    QList<QPair<QString, QByteArray>> offered;
    QStringList seen;
    // A type keeps the data of its first occurrence, across all items.
    const auto add = [&](const QString& type, const QByteArray& data) {
        if (!seen.contains(type)) {
            seen << type;
            offered.append({type, data});
        }
    };
    for (const PasteboardItem& item : items) {
        for (const auto& [type, data] : item.representations) {
            add(type, data);
        }
    }
    // When plain text is present, each alias not already offered gets the same bytes. For example,
    // an item holding only plain text comes out as that type followed by the aliases it lacks.
    for (const auto& [type, data] : std::as_const(offered)) {
        if (type == PasteboardType::plainText) {
            // Copied first, because add() appends to offered and can reallocate it under the
            // loop's reference. The loop breaks right after, so its iterators are not used again.
            const QByteArray text = data;
            for (const QString& alias : textTypes) {
                add(alias, text);
            }
            break;
        }
    }
    return offered;
}

bool WaylandPasteboard::writeItems(const QList<PasteboardItem>& items) {
    if (!m_device) {
        return false;
    }
    static const zwlr_data_control_source_v1_listener sourceListener{&WaylandPasteboard::send,
                                                                     &WaylandPasteboard::cancelled};
    const auto data = offered(items);
    // An empty list clears the selection and counts as success.
    if (data.isEmpty()) {
        clearContents();
        return true;
    }
    // The old source is cancelled by the compositor once the new one is the selection.
    auto* source = zwlr_data_control_manager_v1_create_data_source(m_connection.dataControl());
    zwlr_data_control_source_v1_add_listener(source, &sourceListener, this);
    for (const auto& [type, bytes] : data) {
        zwlr_data_control_source_v1_offer(source, type.toUtf8().constData());
    }
    zwlr_data_control_device_v1_set_selection(m_device, source);
    m_source = source;
    // Kept so that send() can answer each type the source offered.
    m_sourceData = data;
    // Reset so that m_read tells whether another client read this new source. The roundtrip that
    // follows fails the write if the compositor has already cancelled this source, because
    // m_source no longer equals it.
    m_read = false;
    // The selection event comes back before this returns, so the change count is current.
    return m_connection.roundtrip() && m_source == source;
}

bool WaylandPasteboard::setString(const QString& text) {
    // One item with a single plain-text representation. offered() adds the text aliases.
    return writeItems({PasteboardItem{{{PasteboardType::plainText, text.toUtf8()}}}});
}

long WaylandPasteboard::clearContents() {
    if (m_device) {
        // The roundtrip brings back the selection event with a null offer, so the returned count
        // includes this clear.
        zwlr_data_control_device_v1_set_selection(m_device, nullptr);
        m_connection.roundtrip();
    }
    return m_changeCount;
}
