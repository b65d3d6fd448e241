/*
 * Tests AuthClient end to end against the in-memory FakeFapiServer. Each test gets a fresh
 * AuthFixture, which init builds before the test function and cleanup destroys after it, so no
 * server state, stored secret or clock advance carries over. Each test awaits the client's
 * coroutines with awaitTask, then checks the client's visible state and the requests the fake
 * recorded, often counted by path. Token and code expiries are reached by advancing the fixture's
 * clock rather than by waiting.
 */
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include "AuthFixture.h"
#include "RsaKey.h"
#include "auth/AuthError.h"
#include "service/TransportError.h"

namespace {

// Reads a JWT's claims by base64url-decoding its middle part. The signature is not checked, and a
// malformed token gives an empty object.
QJsonObject claims(const QString& jwt) {
    return QJsonDocument::fromJson(QByteArray::fromBase64(jwt.section('.', 1, 1).toLatin1(),
                                                          QByteArray::Base64UrlEncoding))
        .object();
}

// The signed input is the header and payload with the dot between them. The check passes only when
// the run-wide shared key made the signature.
bool signedByFake(const QString& jwt) {
    const QByteArray input = jwt.section('.', 0, 1).toLatin1();
    const QByteArray signature =
        QByteArray::fromBase64(jwt.section('.', 2, 2).toLatin1(), QByteArray::Base64UrlEncoding);
    return RsaKey::shared().verify(input, signature);
}

}  // namespace

class AuthClientTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthFixture> f;

private slots:
    void init() { f = std::make_unique<AuthFixture>(); }
    void cleanup() { f.reset(); }

    void loadFetchesEnvironmentAndClient() {
        QSignalSpy loaded(&f->client, &AuthClient::isLoadedChanged);
        QVERIFY(!f->client.isLoaded());
        QVERIFY(awaitTask(f->client.load()).ok());
        QVERIFY(f->client.isLoaded());
        QCOMPARE(loaded.count(), 1);
        QVERIFY(!f->client.hasCurrentUser());
        QCOMPARE(f->server.count("/environment"), 1);
        QCOMPARE(f->server.count("/client"), 1);
        // The last recorded request is the /client fetch, carrying the native query flag and the
        // headers the client adds.
        const auto& request = f->server.requests().constLast().raw;
        QCOMPARE(request.query, std::optional<QByteArray>("_is_native=1"));
        QCOMPARE(request.header("Clerk-API-Version"), QByteArray("2026-05-12"));
        QCOMPARE(request.header("x-mobile"), QByteArray("0"));
        QCOMPARE(request.header("User-Agent"), QByteArray("Voxlin/1.0 (Linux 6.1.0)"));
        QCOMPARE(request.header("Authorization"), std::nullopt);  // nothing stored yet
    }

    // A malformed publishable key is refused locally: both load and a later sign-in fail, and the
    // fake records nothing.
    void badKeyFailsWithoutRequests() {
        f->client.configure(QStringLiteral("pk_test_bad"), AuthFixture::service);
        const auto loaded = awaitTask(f->client.load());
        QVERIFY(!loaded.ok());
        QCOMPARE(loaded.error().code, int(AuthError::invalidKey));
        QVERIFY(!awaitTask(f->client.signInWithPassword("a@b.c", "x")).ok());
        QVERIFY(f->server.requests().isEmpty());
    }

    void passwordSignInSignsTheUserIn() {
        f->server.addUser(AuthFixture::email, AuthFixture::password, "Ada", "Lovelace");
        QSignalSpy changed(&f->client, &AuthClient::currentUserChanged);
        // Device Trust is off by default, so the fake completes a password sign-in in one reply
        // and the step is done at once.
        const auto step =
            awaitTask(f->client.signInWithPassword(AuthFixture::email, AuthFixture::password));
        QVERIFY(step.ok());
        QCOMPARE(*step, AuthClient::Step::done);
        QCOMPARE(changed.count(), 1);
        const AuthUser user = *f->client.currentUser();
        QVERIFY(user.id.startsWith("user_"));
        QCOMPARE(user.firstName, "Ada");
        QCOMPARE(user.lastName, "Lovelace");
        QCOMPARE(user.primaryEmail, AuthFixture::email);
        QCOMPARE(user.imageUrl, "https://img.example.test/" + user.id);
        QVERIFY(!user.hasImage);
        // The finished sign-in rotated the client token, and the store followed.
        QCOMPARE(f->storedToken(), QString::fromLatin1(f->server.lastIssuedToken()));
        // The session came with a fresh token: the first one needs no request.
        const auto token = awaitTask(f->client.sessionToken(10));
        QVERIFY(token.ok() && token->has_value());
        QCOMPARE(
            f->server.count("/client/sessions/" + claims(**token)["sid"].toString() + "/tokens"),
            0);
    }

    void newDeviceConfirmsWithEmailCode_data() {
        QTest::addColumn<QString>("status");
        QTest::newRow("Device Trust") << "needs_client_trust";
        QTest::newRow("older instance") << "needs_second_factor";
    }
    // Both statuses the fake can give an untrusted password sign-in must lead to the same e-mail
    // code step.
    void newDeviceConfirmsWithEmailCode() {
        QFETCH(QString, status);
        f->server.deviceTrust = true;
        f->server.untrustedStatus = status;
        const QString userId = f->server.addUser(AuthFixture::email, AuthFixture::password);
        auto step =
            awaitTask(f->client.signInWithPassword(AuthFixture::email, AuthFixture::password));
        QVERIFY(step.ok());
        QCOMPARE(*step, AuthClient::Step::codeSent);
        QVERIFY(!f->client.hasCurrentUser());
        QVERIFY(f->client.isWaitingForCode());
        // The code step asks for a second factor by e-mail and names the user's address by its id,
        // which the fake prefixes with idn_.
        const auto& prepare = f->server.requests().constLast();
        QVERIFY(prepare.path.endsWith("/prepare_second_factor"));
        QCOMPARE(prepare.form.value("strategy"), "email_code");
        QVERIFY(prepare.form.value("email_address_id").startsWith("idn_"));

        step = awaitTask(f->client.submitCode(FakeFapiServer::code));
        QVERIFY(step.ok());
        QCOMPARE(*step, AuthClient::Step::done);
        QCOMPARE(f->client.currentUser()->id, userId);

        // Signing out keeps the client token, so this device stays trusted.
        const QString token = f->storedToken();
        QVERIFY(awaitTask(f->client.signOut()).ok());
        QCOMPARE(f->storedToken(), token);
        // This client has now completed a sign-in, so the fake trusts it and the password alone
        // finishes this time.
        step = awaitTask(f->client.signInWithPassword(AuthFixture::email, AuthFixture::password));
        QVERIFY(step.ok());
        QCOMPARE(*step, AuthClient::Step::done);
    }

    void emailCodeSignInKeepsPlusInTheAddress() {
        const QString email = QStringLiteral("e2e+clerk_test@example.com");
        f->server.addUser(email, AuthFixture::password);
        auto step = awaitTask(f->client.signInWithEmailCode(email));
        QVERIFY(step.ok());
        QCOMPARE(*step, AuthClient::Step::codeSent);
        // A '+' sent unescaped in a form body would arrive as a space, so the identifier the fake
        // parsed must match the address exactly.
        QCOMPARE(f->server.requests().at(0).form.value("identifier"), email);
        QCOMPARE(f->server.requests().at(0).form.contains("password"), false);
        // The first request only creates the sign-in; the code goes out with the second, which
        // prepares the first factor.
        QVERIFY(f->server.requests().at(1).path.endsWith("/prepare_first_factor"));

        // Resending also ends with a first-factor preparation.
        QVERIFY(awaitTask(f->client.resendCode()).ok());
        QVERIFY(f->server.requests().constLast().path.endsWith("/prepare_first_factor"));
        step = awaitTask(f->client.submitCode(FakeFapiServer::code));
        QVERIFY(step.ok());
        QCOMPARE(*step, AuthClient::Step::done);
        QCOMPARE(f->client.currentUser()->primaryEmail, email);
        QVERIFY(!f->client.isWaitingForCode());
    }

    void signUpVerifiesTheAddress() {
        auto step =
            awaitTask(f->client.signUp("grace@example.com", "hopper1906", "Grace", "Hopper"));
        QVERIFY(step.ok());
        QCOMPARE(*step, AuthClient::Step::codeSent);
        // A sign-up stays pending until the address is verified with the e-mailed code; the names
        // given at sign-up then show on the user.
        QVERIFY(f->server.requests().constLast().path.endsWith("/prepare_verification"));
        step = awaitTask(f->client.submitCode(FakeFapiServer::code));
        QVERIFY(step.ok());
        QCOMPARE(*step, AuthClient::Step::done);
        QCOMPARE(f->client.currentUser()->firstName, "Grace");
        QCOMPARE(f->client.currentUser()->primaryEmail, "grace@example.com");
    }

    void refusalsBecomeReadableErrors_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("injectStatus");
        QTest::addColumn<QString>("injectCode");
        QTest::addColumn<QString>("injectMessage");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("description");
        const QString ada = AuthFixture::email;
        const QString pw = AuthFixture::password;
        // Rows with status 0 inject nothing, and the fake's own rules refuse them. The expected
        // error code is the HTTP status of the refusal, and the description is what the client
        // shows.
        QTest::newRow("unknown e-mail")
            << "signIn"
            << "nobody@example.com" << pw << 0 << ""
            << "" << 422 << "No account was found for this e-mail address.";
        QTest::newRow("wrong password")
            << "signIn" << ada << "wrong" << 0 << ""
            << "" << 422 << "The password is incorrect. Try again, or sign in with an e-mail code.";
        QTest::newRow("e-mail taken")
            << "signUp" << ada << pw << 0 << ""
            << "" << 422 << "An account with this e-mail address already exists. Sign in instead.";
        QTest::newRow("short password: the server says how long")
            << "signUp"
            << "new@example.com"
            << "short" << 0 << ""
            << "" << 422 << "Passwords must be 8 characters or more.";
        // This row goes through rateLimit with a Retry-After of 2, which the description repeats.
        QTest::newRow("rate limited") << "signIn" << ada << pw << 429 << ""
                                      << "" << 429 << "Too many attempts. Try again in 2 seconds.";
        QTest::newRow("native API off") << "signIn" << ada << pw << 400 << "native_api_disabled"
                                        << "The Native API is disabled" << 400
                                        << "Sign-in is not available for this application: its "
                                           "Native API is disabled at Clerk.";
        QTest::newRow("server trouble")
            << "signIn" << ada << pw << 503 << ""
            << "" << 503 << "The sign-in service is unavailable (error 503). Try again later.";
        // For an error code the client has no wording for, the server's own message becomes the
        // description.
        QTest::newRow("a code we do not know: the server's words")
            << "signIn" << ada << pw << 403 << "something_new"
            << "Ask your administrator." << 403 << "Ask your administrator.";
    }
    void refusalsBecomeReadableErrors() {
        QFETCH(QString, operation);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(int, injectStatus);
        QFETCH(QString, injectCode);
        QFETCH(QString, injectMessage);
        QFETCH(int, code);
        QFETCH(QString, description);
        // The known account exists in every row, so the taken-address row collides with it and the
        // wrong-password row finds it.
        f->server.addUser(AuthFixture::email, AuthFixture::password);
        const QString path = operation == "signIn" ? "/client/sign_ins" : "/client/sign_ups";
        // rateLimit holds for every request to the path, while failNext spoils only the next one.
        if (injectStatus == 429) {
            f->server.rateLimit(path, 2);
        } else if (injectStatus) {
            f->server.failNext(path, injectStatus, injectCode, injectMessage);
        }
        const auto result = operation == "signIn"
                                ? awaitTask(f->client.signInWithPassword(email, password))
                                : awaitTask(f->client.signUp(email, password));
        QVERIFY(!result.ok());
        QCOMPARE(result.error(), (Error{AuthError::domain, code, description}));
        QVERIFY(!f->client.hasCurrentUser());
    }

    void codeRefusals_data() {
        QTest::addColumn<int>("wrongCodes");
        QTest::addColumn<double>("wait");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("description");
        // Each row traced: one wrong code, then a second wrong one that gets 422; three wrong
        // codes, after which even the right code is refused; no wrong code, but 601 seconds pass
        // before the right one, past the code's lifetime.
        QTest::newRow("wrong code")
            << 1 << 0.0 << 422 << "The code is incorrect. Check it and try again.";
        QTest::newRow("too many wrong codes")
            << 3 << 0.0 << 400 << "Too many incorrect codes. Send a new code.";
        QTest::newRow("expired") << 0 << 601.0 << 400 << "The code has expired. Send a new code.";
    }
    void codeRefusals() {
        QFETCH(int, wrongCodes);
        QFETCH(double, wait);
        QFETCH(int, code);
        QFETCH(QString, description);
        f->server.addUser(AuthFixture::email, AuthFixture::password);
        QVERIFY(awaitTask(f->client.signInWithEmailCode(AuthFixture::email)).ok());
        for (int i = 0; i < wrongCodes; ++i) {
            QVERIFY(!awaitTask(f->client.submitCode("000000")).ok());
        }
        f->clock.advance(wait);
        // Only the one-wrong-code row submits a wrong code again; the other rows send the right
        // code to show it no longer counts.
        const auto result =
            awaitTask(f->client.submitCode(wrongCodes == 1 ? "000000" : FakeFapiServer::code));
        QVERIFY(!result.ok());
        QCOMPARE(result.error(), (Error{AuthError::domain, code, description}));
        // A new code is the way on.
        QVERIFY(f->client.isWaitingForCode());
        QVERIFY(awaitTask(f->client.resendCode()).ok());
        // The fresh code clears each refusal above, so the right code now signs the user in.
        QVERIFY(awaitTask(f->client.submitCode(FakeFapiServer::code)).ok());
        QVERIFY(f->client.hasCurrentUser());
    }

    void codeWithoutSignInIsRefused() {
        // With no sign-in waiting for a code, the client refuses locally with noCodePending and
        // sends nothing.
        const auto result = awaitTask(f->client.submitCode(FakeFapiServer::code));
        QVERIFY(!result.ok());
        QCOMPARE(result.error().code, int(AuthError::noCodePending));
        QVERIFY(f->server.requests().isEmpty());
    }

    void sessionTokenIsReusedUntilTheBuffer_data() {
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<bool>("mints");
        QTest::newRow("fresh") << 0.0 << false;
        // Tokens from the fake live 60 seconds, and the caller asks for a 10-second buffer. After
        // 49.5 s, 10.5 s remain and the token is reused; at 50 s exactly 10 remain, which already
        // counts as too close; at 75 s the token has expired.
        QTest::newRow("10.5 s left") << 49.5 << false;
        QTest::newRow("exactly 10 s left") << 50.0 << true;
        QTest::newRow("expired") << 75.0 << true;
    }
    void sessionTokenIsReusedUntilTheBuffer() {
        QFETCH(double, elapsed);
        QFETCH(bool, mints);
        QVERIFY(f->signIn());
        // The first token arrives with the sign-in and costs no request.
        const QString first = **awaitTask(f->client.sessionToken(10));
        f->clock.advance(elapsed);
        const auto token = awaitTask(f->client.sessionToken(10));
        QVERIFY(token.ok());
        const QString sessionId = claims(first)["sid"].toString();
        // A reused token means no mint request and the same string back. A mint gives a different
        // token for the same session, still signed by the fake.
        QCOMPARE(f->server.count("/client/sessions/" + sessionId + "/tokens"), mints ? 1 : 0);
        QCOMPARE(**token != first, mints);
        QCOMPARE(claims(**token)["sid"].toString(), sessionId);
        QVERIFY(signedByFake(**token));
        QCOMPARE(f->server.requests().constLast().form.value("organization_id"), QString());
    }

    void concurrentCallersShareOneMint() {
        QVERIFY(f->signIn());
        // At 55 s only 5 s remain, under the buffer, so each call needs a new token; all three are
        // started before any is awaited.
        f->clock.advance(55);
        auto a = f->client.sessionToken(10);
        auto b = f->client.sessionToken(10);
        auto c = f->client.sessionToken(10);
        const auto first = awaitTask(std::move(a));
        const auto second = awaitTask(std::move(b));
        const auto third = awaitTask(std::move(c));
        QVERIFY(first.ok() && first->has_value());
        QCOMPARE(**second, **first);
        QCOMPARE(**third, **first);
        const int mints = std::count_if(f->server.requests().begin(), f->server.requests().end(),
                                        [](const auto& r) { return r.path.endsWith("/tokens"); });
        QCOMPARE(mints, 1);
    }

    void signOutDuringAMintDeliversNoToken() {
        QVERIFY(f->signIn());
        f->clock.advance(55);
        // Sign-out starts while the mint is still pending. The mint then ends without error but
        // with no token.
        auto minting = f->client.sessionToken(10);
        auto signingOut = f->client.signOut();
        const auto token = awaitTask(std::move(minting));
        QVERIFY(awaitTask(std::move(signingOut)).ok());
        QVERIFY(token.ok());
        QCOMPARE(*token, std::nullopt);
    }

    void clientTokenFollowsTheServer() {
        QVERIFY(f->signIn());
        // From here on, every reply concerning the client carries a new client token.
        f->server.rotateOnEveryReply = true;
        const int writes = f->secrets.writes;
        f->clock.advance(55);
        QVERIFY(awaitTask(f->client.sessionToken(10)).ok());
        // The one mint reply rotated the token, so the store was written exactly once and holds
        // the token the fake issued last.
        QCOMPARE(f->secrets.writes, writes + 1);
        QCOMPARE(f->storedToken(), QString::fromLatin1(f->server.lastIssuedToken()));
        const QByteArray rotated = f->server.lastIssuedToken();
        // The token minted at 55 s lives to 115 s, so at 110 s only 5 s remain and a second mint
        // is needed; that mint must present the rotated client token.
        f->clock.advance(55);
        QVERIFY(awaitTask(f->client.sessionToken(10)).ok());
        QCOMPARE(f->server.requests().constLast().authorization, rotated);
    }

    void clearedClientTokenIsForgotten_data() {
        QTest::addColumn<QByteArray>("header");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("bare Bearer") << QByteArray("Bearer ");
    }
    void clearedClientTokenIsForgotten() {
        QFETCH(QByteArray, header);
        QVERIFY(f->signIn());
        // The next reply's Authorization is empty or a bare Bearer, which clears the client token;
        // both rows must leave the store empty.
        f->server.clearTokenWith = header;
        QVERIFY(awaitTask(f->client.load()).ok());
        QVERIFY(f->storedToken().isEmpty());
        // With nothing stored, the following load sends no Authorization and finds nobody signed
        // in.
        QVERIFY(awaitTask(f->client.load()).ok());
        QCOMPARE(f->server.requests().constLast().authorization, std::nullopt);
        QVERIFY(!f->client.hasCurrentUser());
    }

    void staleStoredTokenIsDropped() {
        f->secrets.secrets.insert(AuthFixture::service + "/clientToken", "ct_from_last_year");
        QVERIFY(awaitTask(f->client.load()).ok());
        QVERIFY(f->client.isLoaded());
        QVERIFY(!f->client.hasCurrentUser());
        QVERIFY(f->storedToken().isEmpty());
        // The stale token is still sent once, on the first request, before the client drops it.
        QCOMPARE(f->server.requests().constFirst().authorization, QByteArray("ct_from_last_year"));
    }

    void endedSessionSignsOut_data() {
        QTest::addColumn<bool>("metaClient");
        QTest::newRow("error carries the client") << true;
        QTest::newRow("client fetched again") << false;
    }
    void endedSessionSignsOut() {
        QFETCH(bool, metaClient);
        QVERIFY(f->signIn());
        // Expiring the sessions and passing the 60-second token lifetime forces a mint, which the
        // fake refuses with 401 signed_out. The client answers with no token rather than an error
        // and clears the user once.
        f->server.expireSessions();
        f->server.metaClientOnErrors = metaClient;
        f->clock.advance(60);
        QSignalSpy changed(&f->client, &AuthClient::currentUserChanged);
        const auto token = awaitTask(f->client.sessionToken(10));
        QVERIFY(token.ok());
        QCOMPARE(*token, std::nullopt);
        QVERIFY(!f->client.hasCurrentUser());
        QCOMPARE(changed.count(), 1);
        // When the error carries the client, no /client fetch is needed to learn that the session
        // ended; otherwise the client fetches it once.
        QCOMPARE(f->server.count("/client"), metaClient ? 0 : 1);
    }

    void signOutEndsTheSession() {
        QVERIFY(f->signIn());
        const QString token = f->storedToken();
        QVERIFY(awaitTask(f->client.signOut()).ok());
        QVERIFY(!f->client.hasCurrentUser());
        // The session is removed at the fake through its remove endpoint.
        QVERIFY(f->server.requests().constLast().path.endsWith("/remove"));
        QCOMPARE(f->storedToken(), token);
        const int requests = f->server.requests().size();
        // Once signed out, asking for a session token returns no token and sends no request.
        QCOMPARE(*awaitTask(f->client.sessionToken(10)), std::nullopt);
        QCOMPARE(f->server.requests().size(), requests);
    }

    void signOutWhileOfflineSignsOutForGood() {
        QVERIFY(f->signIn());
        // With the server stopped, sign-out reports a transport error yet still signs the user out
        // locally.
        f->server.stop();
        const auto result = awaitTask(f->client.signOut());
        QVERIFY(!result.ok());
        QVERIFY(TransportError::isTransport(result.error()));
        QVERIFY(!f->client.hasCurrentUser());
        // The session still lives at the server; without the client token it cannot return.
        QVERIFY(f->storedToken().isEmpty());
        QVERIFY(f->server.restart());
        QVERIFY(awaitTask(f->client.load()).ok());
        QVERIFY(!f->client.hasCurrentUser());
    }

    void sessionIsActivatedWhenTheServerDidNot() {
        // When completing a sign-in leaves the session inactive, the client touches it itself, and
        // that touch is the last request.
        f->server.activateSessions = false;
        QVERIFY(f->signIn());
        QVERIFY(f->server.requests().constLast().path.endsWith("/touch"));
    }

    void alreadySignedInCountsAsSignedIn() {
        QVERIFY(f->signIn());
        // A second password sign-in while signed in ends as done and keeps the user.
        const auto step =
            awaitTask(f->client.signInWithPassword(AuthFixture::email, AuthFixture::password));
        QVERIFY(step.ok());
        QCOMPARE(*step, AuthClient::Step::done);
        QVERIFY(f->client.hasCurrentUser());
    }
};

// A core application without a GUI gives awaitTask the event loop it runs.
QTEST_GUILESS_MAIN(AuthClientTest)
#include "tst_authclient.moc"
