#pragma once

#include <memory>

#include "auth/AuthClient.h"
#include "auth/MemorySecretStore.h"
#include "platform/QtClock.h"
#include "platform/sim/SimBundleInfo.h"
#include "service/Backend.h"
#include "service/QtHttpTransport.h"

// The application's own pieces pointed at a service: its authentication client and its
// service client over the real HTTP stack.
class AppSide {
public:
    AppSide(const QString& publishableKey, const QString& baseUrl);

    /// Creates an account with the fixed test code through the authentication client; false
    /// when a step failed.
    bool signUp(const QString& email, const QString& password);
    /// Creates an account with form requests of the Frontend API (sign-up, code, attempt)
    /// and signs in with the password through the authentication client.
    bool enrol(const QString& email, const QString& password);
    /// Signs in with a password; false when that failed.
    bool signIn(const QString& email, const QString& password);
    /// The current session token, empty when there is none.
    QString sessionToken();
    /// The client token the secret store holds.
    QString clientToken() const;
    /// Sends a request to the service's path (with query), carrying the session token when
    /// bearer is set; fatal on a transport failure.
    HttpResponse send(const QByteArray& method, const QString& pathAndQuery,
                      const QByteArray& body = {}, bool bearer = true,
                      const QList<QPair<QByteArray, QByteArray>>& headers = {});

    QString base;
    QtHttpTransport transport;
    MemorySecretStore secrets;
    QtClock clock;
    AuthClient auth;
    SimBundleInfo bundle;
    std::unique_ptr<Backend> backend;
};
