#pragma once

#include <QByteArray>
#include <QString>

// Unpredictable values from the operating system's generator (libsodium).
class Random {
public:
    /// count random bytes.
    static QByteArray bytes(int count);
    /// prefix followed by 32 lower-case hex digits ("user_3f9a…").
    static QString id(const QString& prefix);
    /// A secret for a bearer header: 32 random bytes in base64url.
    static QByteArray token();
    /// digits decimal digits, each equally likely.
    static QString digits(int digits);
};
