/*
 * On Linux, walks this process's open descriptors listed in /proc/self/fd, keeps connected stream
 * sockets whose peer port matches, sets TCP_NODELAY on each and counts the successes; elsewhere it
 * returns 0 at once.
 */
#include "LowDelaySockets.h"

#ifdef Q_OS_LINUX
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cstdlib>
#endif

int LowDelaySockets::switchOn(quint16 peerPort) {
    int found = 0;
#ifdef Q_OS_LINUX
    DIR* folder = opendir("/proc/self/fd");
    if (!folder) {
        return 0;
    }
    // The directory stream's own descriptor appears in the listing and is skipped.
    const int own = dirfd(folder);
    while (const dirent* entry = readdir(folder)) {
        char* end = nullptr;
        // "." and ".." fail the parse: strtol consumes nothing, so end stays at the name.
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == own) {
            continue;
        }
        // Another thread may close or reuse a descriptor meanwhile: each call then fails, or
        // reaches another connection to the same port, which is just as welcome.
        int type = 0;
        socklen_t length = sizeof type;
        // Non-socket descriptors make getsockopt fail; datagram sockets fail the type test.
        if (getsockopt(int(fd), SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM) {
            continue;
        }
        sockaddr_storage peer{};
        socklen_t size = sizeof peer;
        // Only connected sockets have a peer; listening ones are passed over.
        if (getpeername(int(fd), reinterpret_cast<sockaddr*>(&peer), &size) != 0) {
            continue;
        }
        quint16 port = 0;
        if (peer.ss_family == AF_INET) {
            port = ntohs(reinterpret_cast<const sockaddr_in*>(&peer)->sin_port);
        } else if (peer.ss_family == AF_INET6) {
            port = ntohs(reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_port);
        }
        const int on = 1;
        // The option is set only on matching sockets, and a failed setsockopt is not counted.
        if (port == peerPort &&
            setsockopt(int(fd), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0) {
            ++found;
        }
    }
    closedir(folder);
#else
    Q_UNUSED(peerPort);
#endif
    return found;
}
