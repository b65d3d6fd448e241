#pragma once

#include <QtGlobal>

// Switches Nagle's algorithm off on this process's TCP connections to one port. Qt's HTTP
// stack leaves it on and offers no way to reach its sockets.
class LowDelaySockets {
public:
    /// Sets TCP_NODELAY on every connected TCP socket of this process whose peer listens on
    /// the given port; data held back for an acknowledgement leaves at once. Returns how many
    /// sockets it found.
    static int switchOn(quint16 peerPort);
};
