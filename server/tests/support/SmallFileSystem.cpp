/*
 * Mounts a size-limited tmpfs on a folder inside a private mount namespace, so tests can make the
 * service run out of space. whyNot is the shared state. It starts with a reason, and
 * enterPrivateMounts clears it only when running as root and when both the unshare and the private
 * remount succeed. The constructor mounts only when whyNot is empty. fill and release then take up
 * and give back the space through one file.
 */
#include "SmallFileSystem.h"

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace {

// Non-empty from the start, so without a successful enterPrivateMounts no constructor mounts
// anything.
QString whyNot = QStringLiteral("the process has no private mount namespace");

const char* fillerName = "/filler";

}  // namespace

void SmallFileSystem::enterPrivateMounts() {
    if (geteuid() != 0) {
        whyNot = QStringLiteral("mounting a small file system needs root");
        return;
    }
    if (unshare(CLONE_NEWNS) != 0) {
        whyNot = QStringLiteral("no mount namespace of its own: %1").arg(strerror(errno));
        return;
    }
    // Mounts made here must not spread back to the shared namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        whyNot = QStringLiteral("the mounts cannot be made private: %1").arg(strerror(errno));
        return;
    }
    whyNot.clear();
}

QString SmallFileSystem::unavailable() {
    return whyNot;
}

SmallFileSystem::SmallFileSystem(const QString& path, qint64 bytes) : m_path(path) {
    if (!whyNot.isEmpty()) {
        return;
    }
    // Mode 0700 keeps the mount's root to its owner; the flags forbid setuid, device files and
    // execution there.
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    m_mounted = mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs",
                      MS_NOSUID | MS_NODEV | MS_NOEXEC, options.constData()) == 0;
}

SmallFileSystem::~SmallFileSystem() {
    if (m_mounted) {
        // Lazily: the service may still hold its files open.
        umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
}

void SmallFileSystem::fill() {
    const int fd = ::open(QFile::encodeName(m_path + QLatin1String(fillerName)).constData(),
                          O_CREAT | O_WRONLY | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    // Large writes first, then smaller ones for the last partly free page.
    const QByteArray block(64 * 1024, 'f');
    // Sizes run 65536, 32768, … 1. Each size is written until a write comes up short, so the
    // leftover space is taken in ever smaller pieces down to the last byte.
    for (qsizetype size = block.size(); size > 0; size /= 2) {
        while (::write(fd, block.constData(), size) == size) {
        }
    }
    ::close(fd);
}

void SmallFileSystem::release() {
    QFile::remove(m_path + QLatin1String(fillerName));
}
