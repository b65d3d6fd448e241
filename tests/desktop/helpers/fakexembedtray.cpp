// A bare XEmbed tray host: takes the tray manager selection of the default screen, announces
// it as tray hosts do, and prints "ready", then "dock WINDOW" for every icon that asks to be
// docked. It embeds nothing.
#include <xcb/xcb.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Interns an atom by name, creating it if the server lacks it (the only-if-exists flag is 0). A
// missing reply yields XCB_ATOM_NONE, and the reply is released with free because xcb allocates it
// with malloc.
xcb_atom_t atom(xcb_connection_t* c, const std::string& name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.c_str()), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

}  // namespace

int main() {
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        return 1;
    }
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Walks the screen list up to the screen that $DISPLAY named; the rem bound stops at the last
    // screen.
    for (int i = 0; i < screenNumber && roots.rem; ++i) {
        xcb_screen_next(&roots);
    }
    const xcb_window_t root = roots.data->root;
    const xcb_window_t host = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, host, root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    // The selection name is per screen; screen 0 gives _NET_SYSTEM_TRAY_S0.
    const xcb_atom_t selection = atom(c, "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber));
    const xcb_atom_t opcode = atom(c, "_NET_SYSTEM_TRAY_OPCODE");
    // Whoever owns this selection is the tray host, so icons send their dock requests to this
    // window.
    xcb_set_selection_owner(c, host, selection, XCB_CURRENT_TIME);

    xcb_client_message_event_t manager;
    std::memset(&manager, 0, sizeof manager);
    manager.response_type = XCB_CLIENT_MESSAGE;
    manager.format = 32;
    manager.window = root;
    manager.type = atom(c, "MANAGER");
    manager.data.data32[0] = XCB_CURRENT_TIME;
    manager.data.data32[1] = selection;
    manager.data.data32[2] = host;
    // The MANAGER message (timestamp, selection, owner) goes to clients listening on the root
    // window, so icons started earlier learn that a tray now exists.
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&manager));
    xcb_flush(c);
    std::puts("ready");
    std::fflush(stdout);

    // The loop ends when xcb_wait_for_event returns null, which happens once the connection fails.
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
        // The 0x7f mask clears the bit X sets on events that other clients send, and dock requests
        // arrive that way.
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE && message->type == opcode &&
            message->data.data32[1] == 0) {  // SYSTEM_TRAY_REQUEST_DOCK
            // In a dock request, data32[2] holds the icon's window id.
            std::printf("dock %u\n", message->data.data32[2]);
            std::fflush(stdout);
        }
        std::free(event);
    }
    return 0;
}
