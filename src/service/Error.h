#pragma once

#include <QString>

// A failure that may reach the user: a domain, an integer code and a readable description.
struct Error {
    QString domain;
    int code = 0;
    QString description;

    bool operator==(const Error&) const = default;

    /// Our own domain: service failures carry the HTTP status, the recorder's refusal code 1.
    static inline const QString voxlinDomain = QStringLiteral("Voxlin");
    static Error voxlin(int code, const QString& description) {
        return Error{voxlinDomain, code, description};
    }
    /// The task was cancelled.
    static inline const QString cancelledDomain = QStringLiteral("Cancelled");
    static Error cancelled() { return Error{cancelledDomain, 1, QStringLiteral("Cancelled")}; }
    /// A reply that could not be decoded, or was too large to read.
    static inline const QString decodingDomain = QStringLiteral("Decoding");
    static Error decoding(const QString& description) {
        return Error{decodingDomain, 1, description};
    }

    /// True for the given domain and code.
    bool is(const QString& d, int c) const { return domain == d && code == c; }
};
