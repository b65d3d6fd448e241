#pragma once

#include <QString>

#include "http/ApiResponse.h"

// An error of the Frontend API: {"errors":[{"code","message","long_message","meta"}],
// "clerk_trace_id"}; clients branch on the code and status.
class FapiError {
public:
    /// param names the form field at fault, when one is.
    static ApiResponse make(int status, const QString& code, const QString& message,
                            const QString& param = {});
    /// 429 with Retry-After.
    static ApiResponse tooMany(const QString& code, int retryAfterSeconds);
};
