/*
 * Reads a client object into a ClientState. The session, user and token are filled only when the
 * last active session id appears in "sessions" with the status "active".
 */
#include "ClientState.h"

#include <QJsonArray>

ClientState ClientState::fromJson(const QJsonObject& client) {
    ClientState state;
    state.id = client.value(QStringLiteral("id")).toString();
    state.lastActiveSessionId = client.value(QStringLiteral("last_active_session_id")).toString();
    // With no last active session, which includes an empty object, the session, user and token
    // stay empty.
    if (state.lastActiveSessionId.isEmpty()) {
        return state;
    }
    // A missing "sessions" reads as an empty array. The loop does not stop at a match, so if an id
    // appeared twice, the last matching entry would win.
    for (const QJsonValue& value : client.value(QStringLiteral("sessions")).toArray()) {
        const QJsonObject session = value.toObject();
        if (session.value(QStringLiteral("id")).toString() != state.lastActiveSessionId ||
            session.value(QStringLiteral("status")).toString() != QStringLiteral("active")) {
            continue;
        }
        state.sessionId = state.lastActiveSessionId;
        state.user = AuthUser::fromJson(session.value(QStringLiteral("user")).toObject());
        // Empty when the session has no "last_active_token" or no "jwt" in it.
        state.lastActiveToken = session.value(QStringLiteral("last_active_token"))
                                    .toObject()
                                    .value(QStringLiteral("jwt"))
                                    .toString();
    }
    return state;
}
