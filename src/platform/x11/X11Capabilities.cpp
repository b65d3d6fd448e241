#include "X11Capabilities.h"

#include <xcb/xinput.h>
#include <xcb/xtest.h>

#include "X11Connection.h"

bool X11Capabilities::check() {
    X11Connection connection;
    if (!connection.isValid()) {
        return false;
    }
    xcb_connection_t* c = connection.get();
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(c, &xcb_test_id);
    const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(c, &xcb_input_id);
    if (!xtest || !xtest->present || !xinput || !xinput->present) {
        return false;
    }
    XcbReply<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
    return version && (version->major_version > 2 ||
                       (version->major_version == 2 && version->minor_version >= 1));
}
