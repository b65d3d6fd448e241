#include "X11SelectionReader.h"

#include <poll.h>

#include <QDeadlineTimer>
#include <QSet>
#include <cstdlib>
#include <memory>

#include "X11Connection.h"

namespace {

using Event = std::unique_ptr<xcb_generic_event_t, decltype(&std::free)>;

// Targets that are protocol, not data, and X's own image and text types that the mime types
// beside them already carry.
bool isProtocol(const QByteArray& name) {
    static const QSet<QByteArray> protocol{"TARGETS",
                                           "MULTIPLE",
                                           "TIMESTAMP",
                                           "SAVE_TARGETS",
                                           "DELETE",
                                           "INSERT_SELECTION",
                                           "INSERT_PROPERTY",
                                           "INCR",
                                           "PIXMAP",
                                           "BITMAP",
                                           "DRAWABLE",
                                           "COLORMAP",
                                           "application/x-qt-image",
                                           "TEXT",
                                           "COMPOUND_TEXT",
                                           "STRING"};
    return protocol.contains(name);
}

class Transfer {
public:
    explicit Transfer(double limitSeconds) : m_deadline(qint64(limitSeconds * 1000)) {
        if (!m_x.isValid()) {
            return;
        }
        m_window = xcb_generate_id(m_x.get());
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_x.get(), XCB_COPY_FROM_PARENT, m_window, m_x.root(), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &mask);
        m_clipboard = m_x.atom("CLIPBOARD");
        m_property = m_x.atom("VOXLIN_SELECTION");
        m_incr = m_x.atom("INCR");
    }
    ~Transfer() {
        if (m_window) {
            xcb_destroy_window(m_x.get(), m_window);
            xcb_flush(m_x.get());
        }
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    bool isValid() const { return m_window != 0; }
    bool expired() const { return m_deadline.hasExpired(); }
    xcb_atom_t atom(const char* name) const { return m_x.atom(name); }

    QByteArray name(xcb_atom_t atom) const {
        auto* reply =
            xcb_get_atom_name_reply(m_x.get(), xcb_get_atom_name(m_x.get(), atom), nullptr);
        if (!reply) {
            return {};
        }
        QByteArray name(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
        std::free(reply);
        return name;
    }

    /// The owner's data for the target; none when it refused or did not answer in time.
    std::optional<QByteArray> convert(xcb_atom_t target) {
        xcb_convert_selection(m_x.get(), m_window, m_clipboard, target, m_property,
                              XCB_CURRENT_TIME);
        xcb_flush(m_x.get());
        const Event notify = waitFor([&](xcb_generic_event_t* e) {
            return (e->response_type & 0x7f) == XCB_SELECTION_NOTIFY &&
                   reinterpret_cast<xcb_selection_notify_event_t*>(e)->target == target;
        });
        if (!notify || reinterpret_cast<xcb_selection_notify_event_t*>(notify.get())->property ==
                           XCB_ATOM_NONE) {
            return std::nullopt;
        }
        xcb_atom_t type = XCB_ATOM_NONE;
        QByteArray data = take(&type);
        if (type != m_incr) {
            return data;
        }
        // A large answer comes in pieces, each announced by a new value of the property; an
        // empty piece ends it.
        data.clear();
        for (;;) {
            const Event piece = waitFor([&](xcb_generic_event_t* e) {
                auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
                return (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && p->atom == m_property &&
                       p->state == XCB_PROPERTY_NEW_VALUE;
            });
            if (!piece) {
                return std::nullopt;
            }
            const QByteArray chunk = take(&type);
            if (chunk.isEmpty()) {
                return data;
            }
            data += chunk;
        }
    }

private:
    // Reads and deletes the property, which tells an owner sending pieces to go on.
    QByteArray take(xcb_atom_t* type) {
        auto* reply =
            xcb_get_property_reply(m_x.get(),
                                   xcb_get_property(m_x.get(), 1, m_window, m_property,
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4),
                                   nullptr);
        if (!reply) {
            return {};
        }
        *type = reply->type;
        QByteArray data(static_cast<const char*>(xcb_get_property_value(reply)),
                        xcb_get_property_value_length(reply));  // in bytes already
        std::free(reply);
        xcb_flush(m_x.get());
        return data;
    }

    template <typename Wanted>
    Event waitFor(Wanted wanted) {
        for (;;) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(m_x.get())) {
                Event event(e, &std::free);
                if (wanted(e)) {
                    return event;
                }
            }
            if (xcb_connection_has_error(m_x.get()) || m_deadline.hasExpired()) {
                return Event(nullptr, &std::free);
            }
            pollfd fd{xcb_get_file_descriptor(m_x.get()), POLLIN, 0};
            ::poll(&fd, 1, int(std::min<qint64>(m_deadline.remainingTime(), 100)));
        }
    }

    X11Connection m_x;
    QDeadlineTimer m_deadline;
    xcb_window_t m_window = 0;
    xcb_atom_t m_clipboard = XCB_ATOM_NONE;
    xcb_atom_t m_property = XCB_ATOM_NONE;
    xcb_atom_t m_incr = XCB_ATOM_NONE;
};

}  // namespace

QList<PasteboardItem> X11SelectionReader::read(double limitSeconds) {
    Transfer transfer(limitSeconds);
    if (!transfer.isValid()) {
        return {};
    }
    const auto targets = transfer.convert(transfer.atom("TARGETS"));
    if (!targets) {
        return {};
    }
    const auto* atoms = reinterpret_cast<const xcb_atom_t*>(targets->constData());
    const qsizetype count = targets->size() / qsizetype(sizeof(xcb_atom_t));
    PasteboardItem item;
    QSet<QString> seen;
    for (qsizetype i = 0; i < count && !transfer.expired(); ++i) {
        const QByteArray name = transfer.name(atoms[i]);
        if (name.isEmpty() || isProtocol(name)) {
            continue;
        }
        const QString format =
            name == "UTF8_STRING" ? QStringLiteral("text/plain") : QString::fromUtf8(name);
        if (seen.contains(format)) {
            continue;
        }
        if (auto data = transfer.convert(atoms[i])) {
            seen.insert(format);
            item.representations.append({format, *data});
        }
    }
    if (item.representations.isEmpty()) {
        return {};
    }
    return {item};
}
