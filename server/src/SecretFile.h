#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// A secret kept in a file that only the service's user may read: read when it exists,
// otherwise made once and written with mode 0600.
class SecretFile {
public:
    /// The file's content, or make()'s result newly written to it; none and a message when
    /// the file cannot be read or written, or is open to other users.
    static std::optional<QByteArray> readOrCreate(const QString& path,
                                                  const std::function<QByteArray()>& make,
                                                  QString& message);
};
