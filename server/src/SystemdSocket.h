#pragma once

#include <QHostAddress>
#include <optional>

// The listening socket that systemd hands over when a socket unit starts the service on the
// first connection.
class SystemdSocket {
public:
    /// The socket handed to this process, if any. The hand-over's variables are cleared, so
    /// that no child takes the socket for its own.
    static std::optional<int> take();
    /// The address a socket listens on (null when it cannot tell).
    static QHostAddress address(int descriptor);
};
