#pragma once

#include "service/Error.h"

struct FapiReply;

// Failures of the authentication client: the domain "Clerk", with the HTTP status of the
// Frontend API's answer as the code, or one of the small codes below for our own.
namespace AuthError {

inline const QString domain = QStringLiteral("Clerk");

enum Code {
    notConfigured = 1,
    invalidKey = 2,
    unreadableReply = 3,
    unsupportedStep = 4,
    noCodePending = 5,
    keyringUnavailable = 6,
    storageFailed = 7,
};

/// An error of our own with the given description.
Error make(Code code, const QString& description);
/// A readable error for an unsuccessful reply of the Frontend API.
Error fromReply(const FapiReply& reply);

}  // namespace AuthError
