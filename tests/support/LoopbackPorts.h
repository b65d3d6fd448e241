#pragma once

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

// Ports of this computer, for tests of what starts services on them.
namespace LoopbackPorts {

/// A port that nothing listens on at the moment.
inline quint16 free() {
    QTcpServer reserve;
    reserve.listen(QHostAddress::LocalHost);
    return reserve.serverPort();
}

/// True when something accepts connections on the port.
inline bool answers(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(1000);
}

}  // namespace LoopbackPorts
