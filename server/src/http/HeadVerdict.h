#pragma once

#include <optional>

#include "http/ApiResponse.h"
#include "identity/VerifiedToken.h"

// What the service decides about a request once its head has arrived, before its body is
// read.
struct HeadVerdict {
    /// An answer to give at once, leaving the body unread.
    std::optional<ApiResponse> refusal;
    /// The largest body this request may have, and the answer when it has a larger one.
    qint64 bodyLimit = 0;
    ApiResponse tooLarge;
    /// The session token, verified as the head arrived. A signed-in request's body may take
    /// as long as it keeps coming; anyone else's must arrive within the head time-out.
    std::optional<VerifiedToken> token;
};
