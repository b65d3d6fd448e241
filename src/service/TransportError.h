#pragma once

#include "Error.h"

// Failures of the HTTP stack itself, kept apart from the service's own answers so that
// callers can tell "offline" from "time-out" from "server trouble".
namespace TransportError {

inline const QString domain = QStringLiteral("Network");

enum Code {
    timedOut = 1,
    notConnected = 2,
    connectionLost = 3,
    hostNotFound = 4,
    cannotConnect = 5,
    dnsFailure = 6,
    tlsFailure = 7,
    other = 8,
};

/// An error of this domain with its standard description.
Error make(Code code, const QString& detail = {});
/// True when the error comes from the HTTP stack.
inline bool isTransport(const Error& error) {
    return error.domain == domain;
}

}  // namespace TransportError
