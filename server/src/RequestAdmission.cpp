#include "RequestAdmission.h"

#include "ServerConfig.h"
#include "api/ServiceApi.h"
#include "identity/LocalIdentity.h"
#include "identity/TokenVerifier.h"

RequestAdmission::RequestAdmission(const ServerConfig& config, const TokenVerifier& tokens,
                                   bool localIdentity)
    : m_config(config), m_tokens(tokens), m_localIdentity(localIdentity) {}

HeadVerdict RequestAdmission::admit(const ApiRequest& head) const {
    HeadVerdict verdict;
    if (m_localIdentity && LocalIdentity::serves(head.path)) {
        verdict.bodyLimit = LocalIdentity::maxBodyBytes;
        verdict.tooLarge = LocalIdentity::tooLarge();
        return verdict;
    }
    verdict.bodyLimit = ServiceApi::bodyLimit(m_config, head.path);
    verdict.tooLarge = ServiceApi::tooLarge(head.path);
    // An unknown address or method is answered by the endpoints themselves, as before.
    if (!ServiceApi::methodsOf(head.path).contains(head.method)) {
        verdict.bodyLimit = qMin(verdict.bodyLimit, m_config.maxJsonBytes);
        return verdict;
    }
    const TokenVerifier::Outcome verified = m_tokens.verify(head.header("Authorization"));
    if (!verified.token) {
        verdict.refusal = ApiResponse::error(401, TokenVerifier::message(verified.refusal));
        return verdict;
    }
    verdict.token = verified.token;
    return verdict;
}
