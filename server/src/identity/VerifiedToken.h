#pragma once

#include <QString>

// Who a valid session token speaks for.
struct VerifiedToken {
    /// The "sub" claim: the user's id at the issuer.
    QString userId;
    /// The "sid" claim, empty when absent.
    QString sessionId;
    /// The "email" claim, empty when the issuer does not add one.
    QString email;
};
