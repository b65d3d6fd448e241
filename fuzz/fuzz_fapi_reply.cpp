// Feeds an arbitrary reply of the sign-in service (header lines, a blank line, the body) to
// the reading of its envelope and of the client it carries: whatever arrives, the reading
// keeps to what the two promise.
#include <cstddef>
#include <cstdint>

#include "auth/ClientState.h"
#include "auth/FapiReply.h"
#include "service/HttpResponse.h"

namespace {

void check(const ClientState& state) {
    // A session is taken only when it is the client's last active one.
    if (!state.sessionId.isEmpty() && state.sessionId != state.lastActiveSessionId) {
        __builtin_trap();
    }
    if (state.user.has_value() != !state.sessionId.isEmpty() ||
        (state.sessionId.isEmpty() && !state.lastActiveToken.isEmpty())) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    static const int statuses[] = {200, 201, 204, 400, 401, 403, 404, 422, 429, 500, 0};
    HttpResponse response;
    response.status = statuses[data[0] % std::size(statuses)];
    const QByteArray input(reinterpret_cast<const char*>(data + 1),
                           static_cast<qsizetype>(size - 1));
    const qsizetype blank = input.indexOf("\n\n");
    for (const QByteArray& line : input.left(qMax<qsizetype>(blank, 0)).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0) {
            response.headers.append({line.left(colon), line.mid(colon + 1)});
        }
    }
    response.body = blank < 0 ? input : input.mid(blank + 2);

    const FapiReply reply = FapiReply::parse(response);
    if (reply.status != response.status || (reply.retryAfter && *reply.retryAfter < 0) ||
        (!reply.readable && !reply.body.isEmpty()) || (reply.client && reply.body.isEmpty())) {
        __builtin_trap();
    }
    if (reply.client) {
        check(ClientState::fromJson(*reply.client));
    }
    check(ClientState::fromJson(reply.body));
    return 0;
}
