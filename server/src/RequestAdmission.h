#pragma once

#include "http/ApiRequest.h"
#include "http/HeadVerdict.h"

class TokenVerifier;
struct ServerConfig;

// Decides about a request from its head alone: how large its body may be and, for the
// endpoints of the application, whether its session token is valid now. A token valid when
// the head arrives makes the request valid however long its body takes. Runs on request
// workers (fetching a Clerk instance's keys may wait).
class RequestAdmission {
public:
    RequestAdmission(const ServerConfig& config, const TokenVerifier& tokens, bool localIdentity);

    HeadVerdict admit(const ApiRequest& head) const;

private:
    const ServerConfig& m_config;
    const TokenVerifier& m_tokens;
    const bool m_localIdentity;
};
