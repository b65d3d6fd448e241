#pragma once

#include "FakeFapiServer.h"
#include "MemorySecretStore.h"
#include "TaskWait.h"
#include "auth/AuthClient.h"
#include "platform/sim/SimClock.h"
#include "service/QtHttpTransport.h"

// An AuthClient on the real HTTP stack against a fake Frontend API on loopback. Both share a
// virtual clock, so token lifetimes run on virtual time.
struct AuthFixture {
    static inline const QString service = QStringLiteral("app.voxlin.test");
    static inline const QString email = QStringLiteral("ada@example.com");
    static inline const QString password = QStringLiteral("correct horse");

    SimClock clock;
    FakeFapiServer server{clock};
    QtHttpTransport transport;
    MemorySecretStore secrets;
    AuthClient client{transport, secrets, clock, QStringLiteral("Voxlin/1.0 (Linux 6.1.0)")};

    AuthFixture() {
        if (!server.start()) {
            qFatal("the fake Frontend API could not listen");
        }
        client.configure(server.publishableKey(), service);
    }

    /// The client token as the secret store holds it, empty when none.
    QString storedToken() const {
        return secrets.secrets.value(service + QStringLiteral("/clientToken"));
    }
    /// Ada signed in with her password; false when that failed.
    bool signIn() {
        server.addUser(email, password, QStringLiteral("Ada"), QStringLiteral("Lovelace"));
        const auto step = awaitTask(client.signInWithPassword(email, password));
        return step && *step == AuthClient::Step::done && client.hasCurrentUser();
    }
};
