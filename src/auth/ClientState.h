#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

#include "service/AuthUser.h"

// What we keep of the Frontend API's client: who is signed in through which session.
struct ClientState {
    QString id;
    QString lastActiveSessionId;
    /// The last active session when its status is "active"; empty otherwise.
    QString sessionId;
    /// That session's user.
    std::optional<AuthUser> user;
    /// The session token that came with that session, empty when none did.
    QString lastActiveToken;

    /// Reads a client object; an empty object is "no client".
    static ClientState fromJson(const QJsonObject& client);
};
