#include "SystemdSocket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QByteArray>
#include <cstdlib>

namespace {

// systemd passes its sockets from this descriptor on.
constexpr int firstDescriptor = 3;

}  // namespace

std::optional<int> SystemdSocket::take() {
    bool pidOk = false;
    bool countOk = false;
    const qint64 pid = qgetenv("LISTEN_PID").toLongLong(&pidOk);
    const int count = qgetenv("LISTEN_FDS").toInt(&countOk);
    ::unsetenv("LISTEN_PID");
    ::unsetenv("LISTEN_FDS");
    ::unsetenv("LISTEN_FDNAMES");
    // The variables may have been inherited from a parent that was itself activated.
    if (!pidOk || !countOk || pid != ::getpid() || count < 1) {
        return std::nullopt;
    }
    ::fcntl(firstDescriptor, F_SETFD, FD_CLOEXEC);
    return firstDescriptor;
}

QHostAddress SystemdSocket::address(int descriptor) {
    sockaddr_storage storage{};
    socklen_t length = sizeof(storage);
    if (::getsockname(descriptor, reinterpret_cast<sockaddr*>(&storage), &length) != 0) {
        return {};
    }
    return QHostAddress(reinterpret_cast<const sockaddr*>(&storage));
}
