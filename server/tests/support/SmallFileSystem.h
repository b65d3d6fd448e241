#pragma once

#include <QString>

// A file system of a few megabytes mounted on a folder, in a mount namespace of this process's
// own: nobody else sees it, and it goes away with the process whatever happens to the test.
// Needs root; a test that cannot have one skips.
class SmallFileSystem {
public:
    /// Gives the process a private mount namespace. Call first thing in main(), before any
    /// thread starts: threads started earlier stay in the shared namespace.
    static void enterPrivateMounts();
    /// Why there can be none; empty when there can.
    static QString unavailable();

    /// Mounts a tmpfs of `bytes` on path (an existing, empty folder).
    SmallFileSystem(const QString& path, qint64 bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool isMounted() const { return m_mounted; }
    /// Takes up every free byte with a file of its own.
    void fill();
    /// Removes that file.
    void release();

private:
    QString m_path;
    bool m_mounted = false;
};
