/*
 * Looks up applications, windows and the focused element in the AT-SPI desktop tree through
 * blocking libatspi calls. Application searches walk the desktop's children. focusedElement picks
 * a window, either the active one or one that is shown, then focusedIn tries a single Collection
 * query and falls back to a bounded depth-first walk. Every child fetched carries a new reference,
 * so each path either returns it to the caller or unrefs it before moving on.
 */
#include <atspi/atspi.h>

#include "AtspiTree.h"

#include <algorithm>
#include <vector>

namespace {

// Bounds on a walk through a tree that lacks the Collection interface (Qt's), with
// AtspiTree::maxChildren.
constexpr int maxVisited = 3000;

// Returns a new reference the caller must unref, or null; errors are dropped by passing no GError.
AtspiAccessible* child(AtspiAccessible* parent, int index) {
    return atspi_accessible_get_child_at_index(parent, index, nullptr);
}

// Errors are not reported separately; a count below one makes every caller's loop run zero times.
int childCount(AtspiAccessible* parent) {
    return atspi_accessible_get_child_count(parent, nullptr);
}

}  // namespace

// A missing state set counts as not having the state; the set's own reference is dropped before
// returning.
bool AtspiTree::hasState(AtspiAccessible* accessible, int state) {
    AtspiStateSet* states = atspi_accessible_get_state_set(accessible);
    if (!states) {
        return false;
    }
    const bool contains = atspi_state_set_contains(states, static_cast<AtspiStateType>(state));
    g_object_unref(states);
    return contains;
}

std::string AtspiTree::busName(AtspiAccessible* accessible) {
    // Reads the bus name straight from the object's application record without a D-Bus call; a
    // null object, a missing application or a null name all give an empty string.
    const AtspiApplication* application = accessible ? accessible->parent.app : nullptr;
    return application && application->bus_name ? application->bus_name : std::string();
}

// Sends org.freedesktop.DBus.Peer.Ping to the root path and blocks up to timeoutMs; any reply
// counts, while an error reply or a time-out gives a null reply and false.
bool AtspiTree::answers(const std::string& busName, int timeoutMs) {
    DBusConnection* bus = atspi_get_a11y_bus();
    DBusMessage* ping =
        dbus_message_new_method_call(busName.c_str(), "/", "org.freedesktop.DBus.Peer", "Ping");
    if (!bus || !ping) {
        return false;
    }
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, ping, timeoutMs, &error);
    dbus_message_unref(ping);
    const bool answered = reply != nullptr;
    if (reply) {
        dbus_message_unref(reply);
    }
    // The error is freed whether or not it was set, since only the presence of a reply matters.
    dbus_error_free(&error);
    return answered;
}

// Scans the desktop's direct children and returns the first whose process id equals pid, keeping
// its reference; every other child is released.
AtspiAccessible* AtspiTree::applicationWithPid(qint64 pid) {
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (!desktop) {
        return nullptr;
    }
    AtspiAccessible* found = nullptr;
    const int count = childCount(desktop);
    for (int i = 0; i < count && !found; ++i) {
        AtspiAccessible* application = child(desktop, i);
        if (!application) {
            continue;
        }
        if (static_cast<qint64>(atspi_accessible_get_process_id(application, nullptr)) == pid) {
            found = application;
        } else {
            g_object_unref(application);
        }
    }
    g_object_unref(desktop);
    return found;
}

// Returns the first application outside skipPid that has an active window; the window reference is
// only a test and is released at once.
AtspiAccessible* AtspiTree::activeApplication(qint64 skipPid) {
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (!desktop) {
        return nullptr;
    }
    AtspiAccessible* found = nullptr;
    const int count = childCount(desktop);
    for (int i = 0; i < count && !found; ++i) {
        AtspiAccessible* application = child(desktop, i);
        if (!application) {
            continue;
        }
        if (static_cast<qint64>(atspi_accessible_get_process_id(application, nullptr)) != skipPid) {
            if (AtspiAccessible* window = activeWindow(application)) {
                g_object_unref(window);
                found = application;
                // found is now set, so the loop ends and the application's reference passes to the
                // caller instead of being released below.
                continue;
            }
        }
        g_object_unref(application);
    }
    g_object_unref(desktop);
    return found;
}

AtspiAccessible* AtspiTree::activeWindow(AtspiAccessible* application) {
    // At most maxChildren (500) windows are checked; for an application reporting 800 children,
    // only the first 500 are looked at.
    const int count = std::min(childCount(application), AtspiTree::maxChildren);
    for (int i = 0; i < count; ++i) {
        AtspiAccessible* window = child(application, i);
        // The first child with ACTIVE is returned with its reference; null children are skipped
        // and the others released.
        if (window && hasState(window, ATSPI_STATE_ACTIVE)) {
            return window;
        }
        if (window) {
            g_object_unref(window);
        }
    }
    return nullptr;
}

// Falls back to the first child in the SHOWING state when no window is active, with the same
// 500-child cap.
AtspiAccessible* AtspiTree::mainWindow(AtspiAccessible* application) {
    if (AtspiAccessible* active = activeWindow(application)) {
        return active;
    }
    const int count = std::min(childCount(application), AtspiTree::maxChildren);
    for (int i = 0; i < count; ++i) {
        AtspiAccessible* window = child(application, i);
        if (window && hasState(window, ATSPI_STATE_SHOWING)) {
            return window;
        }
        if (window) {
            g_object_unref(window);
        }
    }
    return nullptr;
}

AtspiAccessible* AtspiTree::focusedElement(AtspiAccessible* application) {
    // The window's reference is released once focusedIn has taken its own reference on whatever it
    // returns.
    if (AtspiAccessible* window = activeWindow(application)) {
        AtspiAccessible* focused = focusedIn(window);
        g_object_unref(window);
        return focused;
    }
    // Some toolkits mark no window active without a window manager: try those shown.
    const int count = std::min(childCount(application), AtspiTree::maxChildren);
    // Windows are tried in child order and the first that yields a focused element wins; windows
    // not SHOWING are not searched.
    for (int i = 0; i < count; ++i) {
        AtspiAccessible* window = child(application, i);
        if (!window) {
            continue;
        }
        AtspiAccessible* focused =
            hasState(window, ATSPI_STATE_SHOWING) ? focusedIn(window) : nullptr;
        g_object_unref(window);
        if (focused) {
            return focused;
        }
    }
    return nullptr;
}

// Returns the window itself when it has the focus, else looks inside it.
AtspiAccessible* AtspiTree::focusedIn(AtspiAccessible* window) {
    if (hasState(window, ATSPI_STATE_FOCUSED)) {
        // An extra reference, so the caller's release of window does not drop the one handed back.
        return static_cast<AtspiAccessible*>(g_object_ref(window));
    }
    // One Collection query answers in about a millisecond where a walk over a GTK or web
    // tree takes a hundred; Qt does not offer it, and its trees are small.
    bool supported = false;
    AtspiAccessible* focused = focusedByCollection(window, &supported);
    // A Collection query that ran, even one that found nothing, is final; only a missing interface
    // or a failed query falls back to the walk.
    return supported ? focused : focusedBySearch(window);
}

// *supported ends true only when the window has the Collection interface and the query raised no
// error.
AtspiAccessible* AtspiTree::focusedByCollection(AtspiAccessible* window, bool* supported) {
    AtspiCollection* collection = atspi_accessible_get_collection_iface(window);
    *supported = collection != nullptr;
    if (!collection) {
        return nullptr;
    }
    AtspiStateSet* states = atspi_state_set_new(nullptr);
    atspi_state_set_add(states, ATSPI_STATE_FOCUSED);
    // The rule matches objects whose states include FOCUSED, with no constraint on attributes,
    // roles or interfaces.
    AtspiMatchRule* rule = atspi_match_rule_new(
        states, ATSPI_Collection_MATCH_ALL, nullptr, ATSPI_Collection_MATCH_NONE, nullptr,
        ATSPI_Collection_MATCH_NONE, nullptr, ATSPI_Collection_MATCH_NONE, FALSE);
    GError* error = nullptr;
    // Asks for at most one match in canonical order, searching descendants as well (traverse
    // TRUE).
    GArray* matches = atspi_collection_get_matches(
        collection, rule, ATSPI_Collection_SORT_ORDER_CANONICAL, 1, TRUE, &error);
    AtspiAccessible* focused = nullptr;
    if (error) {
        *supported = false;
        g_error_free(error);
    }
    if (matches) {
        for (guint i = 0; i < matches->len; ++i) {
            AtspiAccessible* match = g_array_index(matches, AtspiAccessible*, i);
            // Keeps the first non-null match and releases any others, so no more than one
            // reference reaches the caller.
            if (!focused && match) {
                focused = match;
            } else if (match) {
                g_object_unref(match);
            }
        }
        // TRUE frees the element storage; the references it held were already taken or released
        // above.
        g_array_free(matches, TRUE);
    }
    g_object_unref(rule);
    g_object_unref(states);
    g_object_unref(collection);
    return focused;
}

AtspiAccessible* AtspiTree::focusedBySearch(AtspiAccessible* window) {
    // The stack holds one owned reference per entry, starting with an extra one on window so the
    // unref at the bottom of the loop balances it.
    std::vector<AtspiAccessible*> stack{static_cast<AtspiAccessible*>(g_object_ref(window))};
    AtspiAccessible* focused = nullptr;
    int visited = 0;
    // Stops at the first focused descendant or after 3000 visited nodes, whichever comes first.
    while (!stack.empty() && !focused && visited < maxVisited) {
        AtspiAccessible* node = stack.back();
        stack.pop_back();
        ++visited;
        AtspiStateSet* states = atspi_accessible_get_state_set(node);
        const bool isFocused = states && atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
        // Hidden parts hold no focus, and objects that manage their descendants (big
        // tables and lists) would make the walk endless.
        const bool descend = states && atspi_state_set_contains(states, ATSPI_STATE_SHOWING) &&
                             !atspi_state_set_contains(states, ATSPI_STATE_MANAGES_DESCENDANTS);
        if (states) {
            g_object_unref(states);
        }
        // window itself is skipped since focusedIn already tested it; the found node keeps its
        // reference for the caller, so the loop breaks before releasing it.
        if (isFocused && node != window) {
            focused = node;
            break;
        }
        // A node that is hidden, manages its descendants or has no state set contributes no
        // children; otherwise up to 500 are pushed.
        const int count = descend ? std::min(childCount(node), AtspiTree::maxChildren) : 0;
        // Children are pushed last to first so child 0 is popped next, giving a depth-first walk
        // in document order: for children a, b, c the stack gets c, b, a and a is visited first.
        for (int i = count - 1; i >= 0; --i) {
            if (AtspiAccessible* next = child(node, i)) {
                stack.push_back(next);
            }
        }
        g_object_unref(node);
    }
    // Nodes still waiting when the walk stops on a match or at the cap are released here.
    for (AtspiAccessible* left : stack) {
        g_object_unref(left);
    }
    return focused;
}
