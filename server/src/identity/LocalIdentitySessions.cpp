// The session endpoints of LocalIdentity.
#include "identity/FapiError.h"
#include "identity/FapiJson.h"
#include "identity/LocalIdentity.h"
#include "storage/Database.h"
#include "storage/SqlTransaction.h"

namespace {

ApiResponse unknownSession() {
    return FapiError::make(404, "resource_not_found",
                           QStringLiteral("The session you are looking for does not exist."));
}

ApiResponse signedOut() {
    return FapiError::make(401, "signed_out", QStringLiteral("You are signed out"));
}

}  // namespace

// call.client is set because route refuses any "/v1/client" path without a known client. A session
// of another client counts as unknown.
ApiResponse LocalIdentity::sessionToken(Call& call, const QString& sessionId) {
    const auto session = m_clients.session(call.client->id, sessionId);
    if (!session) {
        return unknownSession();
    }
    if (session->status != QLatin1String("active")) {
        return signedOut();
    }
    // An expiry equal to now already counts as expired. The session is marked so on first use, so
    // later calls stop at the status check.
    if (session->expireAt <= call.now) {
        m_clients.setSessionStatus(session->id, QStringLiteral("expired"), call.now);
        return signedOut();
    }
    return ApiResponse::json({{"object", "token"}, {"jwt", mint(session->userId, session->id)}});
}

ApiResponse LocalIdentity::touchSession(Call& call, const QString& sessionId) {
    const auto session = m_clients.session(call.client->id, sessionId);
    if (!session) {
        return unknownSession();
    }
    // Touching does not mark an expired session; it only refuses it.
    if (session->status != QLatin1String("active") || session->expireAt <= call.now) {
        return signedOut();
    }
    // Makes this session the active one, in the store and in the Call so reply shows it.
    m_clients.setLastActive(call.client->id, session->id, call.now);
    call.client->lastActiveSessionId = session->id;
    return reply(call, FapiJson::session(*session, m_users.byId(session->userId),
                                         mint(session->userId, session->id)));
}

ApiResponse LocalIdentity::removeSession(Call& call, const QString& sessionId) {
    auto session = m_clients.session(call.client->id, sessionId);
    if (!session) {
        return unknownSession();
    }
    SqlTransaction transaction(m_database);
    // A session already ended keeps its status; removing it again still answers with it.
    if (session->status == QLatin1String("active")) {
        session->status = QStringLiteral("removed");
        session->updatedAt = call.now;
        m_clients.setSessionStatus(session->id, session->status, call.now);
    }
    // The client's active session is cleared only when it was this one.
    if (call.client->lastActiveSessionId == session->id) {
        m_clients.setLastActive(call.client->id, {}, call.now);
        call.client->lastActiveSessionId.clear();
    }
    transaction.commit();
    // No token is minted for a removed session, so its jwt is empty.
    return reply(call, FapiJson::session(*session, m_users.byId(session->userId), {}));
}

ApiResponse LocalIdentity::removeAllSessions(Call& call) {
    SqlTransaction transaction(m_database);
    // Every session of the client ends as "removed", not only active ones that route would show.
    m_clients.endSessions(call.client->id, QStringLiteral("removed"), call.now);
    m_clients.setLastActive(call.client->id, {}, call.now);
    call.client->lastActiveSessionId.clear();
    transaction.commit();
    return reply(call, clientJson(*call.client));
}

ApiResponse LocalIdentity::removeClient(Call& call) {
    SqlTransaction transaction(m_database);
    m_clients.remove(call.client->id);
    transaction.commit();
    // Reset after the commit so reply sends a null "client" and, through clearToken, the bare
    // "Bearer" header.
    call.client.reset();
    call.clearToken = true;
    return reply(call, QJsonValue());
}
