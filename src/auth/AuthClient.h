#pragma once

#include <QJsonObject>
#include <QObject>
#include <optional>

#include "ClientState.h"
#include "FapiConnection.h"
#include "Flight.h"
#include "SessionTokenCache.h"
#include "service/AuthSession.h"
#include "service/AuthUser.h"
#include "service/SessionTokenSource.h"

class Clock;
class HttpTransport;
class SecretStore;

// The client of Clerk's Frontend API in its native flow: loads the instance and the client,
// signs in and up (password, e-mail codes), signs out, and hands out session tokens. The
// client token that identifies this device rotates with the server's answers and is kept in
// the secret store; session tokens stay in memory.
class AuthClient : public AuthSession, public SessionTokenSource {
    Q_OBJECT
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY isLoadedChanged)
    Q_PROPERTY(bool hasCurrentUser READ hasCurrentUser NOTIFY currentUserChanged)

public:
    /// What an operation of the sign-in flow left to do.
    enum class Step { done, codeSent };

    AuthClient(HttpTransport& transport, SecretStore& secrets, Clock& clock, QString userAgent,
               QObject* parent = nullptr);
    ~AuthClient() override;

    /// Takes the publishable key and the keyring service name; a bad key makes every
    /// operation fail with configurationError().
    void configure(const QString& publishableKey, const QString& keychainService);

    /// Fetches the instance settings and the client, in parallel; loaded once both arrived.
    QCoro::Task<Result<void>> load();
    bool isLoaded() const override { return m_environment.has_value() && m_clientArrived; }
    /// The instance settings ("environment"), empty before they arrived.
    QJsonObject environment() const { return m_environment.value_or(QJsonObject()); }

    /// The signed-in user, none when nobody is.
    std::optional<AuthUser> currentUser() const override { return m_client.user; }
    bool hasCurrentUser() const override { return m_client.user.has_value(); }

    /// Signs in with a password; when the device must be confirmed, e-mails a code instead
    /// of finishing (codeSent), and submitCode() finishes.
    QCoro::Task<Result<Step>> signInWithPassword(QString email, QString password);
    /// Starts a sign-in by a code e-mailed to the address.
    QCoro::Task<Result<Step>> signInWithEmailCode(QString email);
    /// Creates an account; its e-mail address is then confirmed with a code.
    QCoro::Task<Result<Step>> signUp(QString email, QString password, QString firstName = {},
                                     QString lastName = {});
    /// Checks the e-mailed code of the sign-in or sign-up under way.
    QCoro::Task<Result<Step>> submitCode(QString code);
    /// E-mails the code of the sign-in or sign-up under way again.
    QCoro::Task<Result<void>> resendCode();
    /// True while a sign-in or sign-up waits for a code.
    bool isWaitingForCode() const { return m_attempt.kind != Attempt::none; }

    /// Ends the current session and forgets its tokens. Locally the user is signed out even
    /// when the server cannot be reached; the error then tells why.
    QCoro::Task<Result<void>> signOut() override;

    /// A session token valid for more than expirationBuffer seconds, from memory while it
    /// is; none when nobody is signed in.
    QCoro::Task<Result<std::optional<QString>>> sessionToken(double expirationBuffer) override;

signals:
    void isLoadedChanged();
    void currentUserChanged();

private:
    struct Attempt {
        enum Kind { none, firstFactor, secondFactor, signUp } kind = none;
        QString id;
        QString emailAddressId;
    };

    /// Sends a request after the stored client token was read, and takes in what every
    /// reply may carry: a new or cleared client token and a piggy-backed client.
    QCoro::Task<Result<FapiReply>> call(QByteArray method, QString path,
                                        std::optional<FapiForm> form = std::nullopt);
    QCoro::Task<Result<void>> refreshClient();
    QCoro::Task<void> readClientToken();
    void adoptClientToken(const QByteArray& header);
    void forgetClientToken();
    void adoptClient(const QJsonObject& client);
    void setClient(ClientState client);
    QCoro::Task<Result<std::optional<QString>>> mint(QString sessionId);

    // The sign-in flow (AuthClientSignIn.cpp).
    /// Creates a sign-in with the form's first factor, then carries it on.
    QCoro::Task<Result<Step>> startSignIn(FapiForm form, bool firstFactorByCode);
    QCoro::Task<Result<Step>> continueSignIn(QJsonObject signIn, bool firstFactorByCode);
    QCoro::Task<Result<Step>> continueSignUp(QJsonObject signUp);
    QCoro::Task<Result<Step>> complete(QString createdSessionId);
    QCoro::Task<Result<void>> prepare(Attempt attempt);
    /// A refused sign-in that means "already signed in" ends in done once the client says so.
    QCoro::Task<Result<Step>> alreadySignedIn(FapiReply reply);

    SecretStore& m_secrets;
    FapiConnection m_fapi;
    SessionTokenCache m_tokens;
    QString m_keychainService;
    std::optional<Error> m_configError;
    std::optional<Flight<bool>> m_tokenRead;
    std::optional<QJsonObject> m_environment;
    bool m_clientArrived = false;
    ClientState m_client;
    Attempt m_attempt;
};
