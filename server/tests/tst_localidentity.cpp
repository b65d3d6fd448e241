// The local identity as the application's authentication client meets it.
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

#include "AppSide.h"
#include "ServerFixture.h"
#include "auth/TaskWait.h"
#include "identity/Base64Url.h"
#include "identity/LocalIdentity.h"
#include "identity/RsaKey.h"
#include "storage/Database.h"

namespace {

// The account that most cases enrol first, and its password.
const QString email = QStringLiteral("ada@example.com");
const QString password = QStringLiteral("correct horse");
// The API version header; the "no version" row shows the service refusing requests without it.
const QList<QPair<QByteArray, QByteArray>> fapiHeaders{{"Clerk-API-Version", "2026-05-12"}};

QJsonDocument jsonOf(const QByteArray& body) {
    return QJsonDocument::fromJson(body);
}

// The code of the first entry in the body's errors array; empty when there is none.
QString errorCode(const HttpResponse& response) {
    return jsonOf(response.body)["errors"][0]["code"].toString();
}

// A request of the Frontend API with the app's client token.
HttpResponse fapi(AppSide& app, const QByteArray& method, const QString& path,
                  const QByteArray& form = {}) {
    // The client token from the secret store goes out as the raw Authorization value, with no
    // Bearer prefix. The form content type is added only when a form is sent. bearer is false, so
    // no session token is fetched.
    auto headers = fapiHeaders;
    headers.append({"Authorization", app.clientToken().toLatin1()});
    if (!form.isEmpty()) {
        headers.emplaceBack("Content-Type", "application/x-www-form-urlencoded");
    }
    return app.send(method, path + QStringLiteral("?_is_native=1"), form, false, headers);
}

}  // namespace

class TstLocalIdentity : public QObject {
    Q_OBJECT

private slots:
    void refusalsAreWordedForTheApp_data();
    void refusalsAreWordedForTheApp();
    void onlyTheOwnerOfAnAddressLearnsWhetherItHasAnAccount_data();
    void onlyTheOwnerOfAnAddressLearnsWhetherItHasAnAccount();
    void codesExpire();
    void wrongCodesVoidTheCode();
    void codesAndAttemptsAreRateLimited();
    void codesAreShownInTheLogWithoutATestCode();
    void codeAttemptsPerAccountOutlastANewCode();
    void signInLimitsHoldBehindAProxy_data();
    void signInLimitsHoldBehindAProxy();
    void requestsMustComeFromANativeClient_data();
    void requestsMustComeFromANativeClient();
    void sessionTokensAreShortLivedRs256();
    void signOutEndsTheSessionAndKeepsTheClient();
    void secretsAreStoredOnlyAsHashes();
    void endedSessionsAndIdleClientsAreForgotten();
};

// Each row gives the operation, the address and secret tried, and the status and message the
// application must receive.
void TstLocalIdentity::refusalsAreWordedForTheApp_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");

    // A wrong password and an address without an account get the same answer.
    QTest::newRow("wrong password") << "sign in" << email << "wrong horse" << 422
                                    << "The e-mail address or password is incorrect.";
    QTest::newRow("unknown address")
        << "sign in"
        << "bob@example.com" << password << 422 << "The e-mail address or password is incorrect.";
    QTest::newRow("short password") << "sign up"
                                    << "bob@example.com"
                                    << "short" << 422 << "Passwords must be 8 characters or more.";
    QTest::newRow("malformed address")
        << "sign up"
        << "bob.example.com" << password << 422 << "Enter a valid e-mail address.";
}

// An account is enrolled first, so a wrong password and an unknown address are both tried while a
// real account exists. A second AppSide with its own secret store makes the refused attempt and
// must end without a user.
void TstLocalIdentity::refusalsAreWordedForTheApp() {
    QFETCH(QString, operation);
    QFETCH(QString, address);
    QFETCH(QString, secret);
    QFETCH(int, status);
    QFETCH(QString, text);
    ServerFixture service;
    AppSide ada(service.server().publishableKey(), service.baseUrl());
    QVERIFY(ada.enrol(email, password));

    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(awaitTask(app.auth.load()));
    const auto result = operation == QLatin1String("sign in")
                            ? awaitTask(app.auth.signInWithPassword(address, secret))
                            : awaitTask(app.auth.signUp(address, secret));
    QVERIFY(!result);
    QCOMPARE(result.error().code, status);
    QCOMPARE(result.error().description, text);
    QVERIFY(!app.auth.hasCurrentUser());
}

void TstLocalIdentity::onlyTheOwnerOfAnAddressLearnsWhetherItHasAnAccount_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("afterTheCode");

    // Both start the same way as for anyone; only the code, which reaches the address's
    // owner, tells.
    QTest::newRow("sign-in by code, no account")
        << "sign in"
        << "bob@example.com"
        << "The code is incorrect. Check it and try again.";
    // The enrolled address is lower-case, so this row shows that matching an address ignores case.
    QTest::newRow("sign-up, address taken")
        << "sign up"
        << "ADA@example.com"
        << "An account with this e-mail address already exists. Sign in instead.";
}

// For both rows the start reports codeSent, just as for a new address. Only submitting the fixed
// code reveals whether an account exists, and no user is signed in either way.
void TstLocalIdentity::onlyTheOwnerOfAnAddressLearnsWhetherItHasAnAccount() {
    QFETCH(QString, operation);
    QFETCH(QString, address);
    QFETCH(QString, afterTheCode);
    ServerFixture service;
    AppSide ada(service.server().publishableKey(), service.baseUrl());
    QVERIFY(ada.enrol(email, password));

    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(awaitTask(app.auth.load()));
    const auto started = operation == QLatin1String("sign in")
                             ? awaitTask(app.auth.signInWithEmailCode(address))
                             : awaitTask(app.auth.signUp(address, QStringLiteral("another horse")));
    QVERIFY2(started, started ? "" : qPrintable(started.error().description));
    QCOMPARE(*started, AuthClient::Step::codeSent);
    const auto done = awaitTask(app.auth.submitCode(QStringLiteral("424242")));
    QVERIFY(!done);
    QCOMPARE(done.error().description, afterTheCode);
    QVERIFY(!app.auth.hasCurrentUser());
}

// Moving the test clock one second past codeLifetimeSeconds expires the pending code. After
// resendCode, the same fixed test code is accepted, because the fixture's code never changes.
void TstLocalIdentity::codesExpire() {
    ServerFixture service;
    AppSide first(service.server().publishableKey(), service.baseUrl());
    QVERIFY(first.enrol(email, password));
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(awaitTask(app.auth.load()));
    QVERIFY(awaitTask(app.auth.signInWithEmailCode(email)));

    service.clock.advance(service.config.codeLifetimeSeconds + 1);
    const auto late = awaitTask(app.auth.submitCode(QStringLiteral("424242")));
    QVERIFY(!late);
    QCOMPARE(late.error().description, QStringLiteral("The code has expired. Send a new code."));
    QVERIFY(awaitTask(app.auth.resendCode()));
    QVERIFY(awaitTask(app.auth.submitCode(QStringLiteral("424242"))));
    QVERIFY(app.auth.hasCurrentUser());
}

// The first two wrong codes are reported as incorrect, and the third voids the code. From then on
// even the right code gets "Too many incorrect codes" until a new code is sent.
void TstLocalIdentity::wrongCodesVoidTheCode() {
    ServerFixture service;
    AppSide first(service.server().publishableKey(), service.baseUrl());
    QVERIFY(first.enrol(email, password));
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(awaitTask(app.auth.load()));
    QVERIFY(awaitTask(app.auth.signInWithEmailCode(email)));

    const QStringList answers{"The code is incorrect. Check it and try again.",
                              "The code is incorrect. Check it and try again.",
                              "Too many incorrect codes. Send a new code.",
                              "Too many incorrect codes. Send a new code."};
    const QStringList codes{"000000", "111111", "222222", "424242"};
    for (int i = 0; i < codes.size(); ++i) {
        const auto result = awaitTask(app.auth.submitCode(codes[i]));
        QVERIFY(!result);
        QCOMPARE(result.error().description, answers[i]);
    }
    QVERIFY(awaitTask(app.auth.resendCode()));
    QVERIFY(awaitTask(app.auth.submitCode(QStringLiteral("424242"))));
}

// A resend needs 30 seconds, and two sign-ins may start per ten seconds. Moving 31 seconds on
// after enrolment puts its code and sign-in outside both windows.
void TstLocalIdentity::codesAndAttemptsAreRateLimited() {
    ServerFixture service([](ServerConfig& config) {
        config.codeResendSeconds = 30;
        config.signInCreationsPer10s = 2;
    });
    AppSide first(service.server().publishableKey(), service.baseUrl());
    QVERIFY(first.enrol(email, password));
    service.clock.advance(31);
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(awaitTask(app.auth.load()));
    QVERIFY(awaitTask(app.auth.signInWithEmailCode(email)));

    // The resend comes right after the first code, so it falls inside the 30 seconds: 429, with
    // the wait named in the message. After another 31 seconds it goes through.
    const auto tooSoon = awaitTask(app.auth.resendCode());
    QVERIFY(!tooSoon);
    QCOMPARE(tooSoon.error().code, 429);
    QCOMPARE(tooSoon.error().description,
             QStringLiteral("Too many attempts. Try again in 30 seconds."));
    service.clock.advance(31);
    QVERIFY(awaitTask(app.auth.resendCode()));

    // Two sign-ins per ten seconds from one address: the third guess is not even tried.
    AppSide guesser(service.server().publishableKey(), service.baseUrl());
    QVERIFY(awaitTask(guesser.auth.load()));
    // Both wrong guesses are answered 422, and the third start, with the right password, is
    // refused 429. Eleven seconds later the ten-second window has passed and it succeeds.
    for (const QString& guess : {QStringLiteral("guess one"), QStringLiteral("guess two")}) {
        const auto wrong = awaitTask(guesser.auth.signInWithPassword(email, guess));
        QCOMPARE(wrong.error().code, 422);
    }
    const auto blocked = awaitTask(guesser.auth.signInWithPassword(email, password));
    QVERIFY(!blocked);
    QCOMPARE(blocked.error().code, 429);
    service.clock.advance(11);
    QVERIFY(awaitTask(guesser.auth.signInWithPassword(email, password)));
}

// With four code attempts per account per hour, three wrong codes, a resend and one more wrong
// code make four. The fifth attempt, the right code, gets 429. After 3601 seconds a new code is
// accepted.
void TstLocalIdentity::codeAttemptsPerAccountOutlastANewCode() {
    ServerFixture service([](ServerConfig& config) { config.codeAttemptsPerAccountHour = 4; });
    AppSide first(service.server().publishableKey(), service.baseUrl());
    QVERIFY(first.enrol(email, password));
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(awaitTask(app.auth.load()));
    QVERIFY(awaitTask(app.auth.signInWithEmailCode(email)));

    for (const char* wrong : {"000000", "111111", "222222"}) {
        QVERIFY(!awaitTask(app.auth.submitCode(QString::fromLatin1(wrong))));
    }
    // A new code voids the old one, not the account's count.
    QVERIFY(awaitTask(app.auth.resendCode()));
    QVERIFY(!awaitTask(app.auth.submitCode(QStringLiteral("333333"))));
    const auto refused = awaitTask(app.auth.submitCode(QStringLiteral("424242")));
    QVERIFY(!refused);
    QCOMPARE(refused.error().code, 429);

    // An hour later the owner may try again.
    service.clock.advance(3601);
    QVERIFY(awaitTask(app.auth.resendCode()));
    QVERIFY(awaitTask(app.auth.submitCode(QStringLiteral("424242"))));
}

void TstLocalIdentity::signInLimitsHoldBehindAProxy_data() {
    QTest::addColumn<bool>("proxyTrusted");
    QTest::addColumn<bool>("floodFromManyAddresses");
    QTest::addColumn<QString>("nextAccount");
    QTest::addColumn<int>("nextStatus");

    // Three sign-ins may start per 10 s from one client address and for one account. One
    // client behind the proxy does not lock out the others: tst_serverload.
    QTest::newRow("a forwarded address from anyone else is not believed")
        << false << false << "bob@example.com" << 429;
    QTest::newRow("one account tried from many addresses")
        << true << true << "ada@example.com" << 429;
}

void TstLocalIdentity::signInLimitsHoldBehindAProxy() {
    QFETCH(bool, proxyTrusted);
    QFETCH(bool, floodFromManyAddresses);
    QFETCH(QString, nextAccount);
    QFETCH(int, nextStatus);
    ServerFixture service([&](ServerConfig& config) {
        config.signInCreationsPer10s = 3;
        if (proxyTrusted) {
            config.trustedProxies = {QHostAddress::LocalHost};
        }
    });
    AppSide app(service.server().publishableKey(), service.baseUrl());
    auto start = [&](const QString& account, const QByteArray& client) {
        return app
            .send("POST", QStringLiteral("/v1/client/sign_ins?_is_native=1"),
                  "identifier=" + QUrl::toPercentEncoding(account), false,
                  {{"Clerk-API-Version", "2026-05-12"},
                   {"Content-Type", "application/x-www-form-urlencoded"},
                   {"X-Forwarded-For", client + ", 127.0.0.1"}})
            .status;
    };
    QList<int> flood;
    for (int i = 0; i < 20; ++i) {
        flood << (floodFromManyAddresses
                      ? start(QStringLiteral("ada@example.com"),
                              "203.0.113." + QByteArray::number(i + 1))
                      : start(QStringLiteral("user%1@example.com").arg(i), "203.0.113.7"));
    }
    // Twenty starts with a limit of three: 3 pass and 17 are refused.
    QCOMPARE(flood.count(200), 3);
    QCOMPARE(flood.count(429), 17);
    QCOMPARE(start(nextAccount, "198.51.100.9"), nextStatus);
}

// With testEmailCode cleared, the service makes its own code and logs it in a line, and the
// pattern takes the six digits between ": " and a space. If that code differs from the fixed one,
// the fixed one must be refused as form_code_incorrect, showing no test code is active. The logged
// code then completes the sign-up, and the password signs in.
void TstLocalIdentity::codesAreShownInTheLogWithoutATestCode() {
    ServerFixture service([](ServerConfig& config) { config.testEmailCode.clear(); });
    AppSide app(service.server().publishableKey(), service.baseUrl());
    auto headers = fapiHeaders;
    headers.emplaceBack("Content-Type", "application/x-www-form-urlencoded");
    const HttpResponse created =
        app.send("POST", "/v1/client/sign_ups?_is_native=1",
                 "email_address=ada%40example.com&password=correct%20horse", false, headers);
    QCOMPARE(created.status, 200);
    headers.append({"Authorization", created.header("Authorization")});
    const QString base = QStringLiteral("/v1/client/sign_ups/%1/")
                             .arg(jsonOf(created.body)["response"]["id"].toString());
    QCOMPARE(app.send("POST", base + "prepare_verification?_is_native=1", "strategy=email_code",
                      false, headers)
                 .status,
             200);

    const QStringList lines =
        service.logLines().filter(QStringLiteral("E-mail code for ada@example.com: "));
    QCOMPARE(lines.size(), 1);
    const QString code =
        QRegularExpression(QStringLiteral(": ([0-9]{6}) ")).match(lines[0]).captured(1);
    QCOMPARE(code.size(), 6);
    if (code != QLatin1String("424242")) {
        const HttpResponse fixed = app.send("POST", base + "attempt_verification?_is_native=1",
                                            "strategy=email_code&code=424242", false, headers);
        QCOMPARE(errorCode(fixed), QStringLiteral("form_code_incorrect"));
    }
    const HttpResponse attempted =
        app.send("POST", base + "attempt_verification?_is_native=1",
                 "strategy=email_code&code=" + code.toLatin1(), false, headers);
    QCOMPARE(attempted.status, 200);
    QCOMPARE(jsonOf(attempted.body)["response"]["status"].toString(), QStringLiteral("complete"));
    QVERIFY(app.signIn(email, password));
}

// Rows give the path, the client token sent as Authorization, the version header, and the expected
// status and error code. The cases are a request without the native marker, the version given in
// the query as well as the header, no version, a forged token, a client path without a token, and
// an unknown path.
void TstLocalIdentity::requestsMustComeFromANativeClient_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");

    const QByteArray version("2026-05-12");
    QTest::newRow("not native") << "/v1/environment" << QByteArray() << version << 400
                                << "native_api_disabled";
    QTest::newRow("version in the query too")
        << "/v1/environment?_is_native=1&__clerk_api_version=2026-05-12" << QByteArray() << version
        << 400 << "api_version_invalid";
    QTest::newRow("no version") << "/v1/environment?_is_native=1" << QByteArray() << QByteArray()
                                << 400 << "api_version_invalid";
    QTest::newRow("unknown client token") << "/v1/client?_is_native=1" << QByteArray("forged")
                                          << version << 401 << "authentication_invalid";
    QTest::newRow("no client for a client path")
        << "/v1/client/sessions/sess_1/tokens?_is_native=1" << QByteArray() << version << 401
        << "authentication_invalid";
    QTest::newRow("unknown path") << "/v1/nothing?_is_native=1" << QByteArray() << version << 404
                                  << "resource_not_found";
}

// Empty columns mean the header is left out entirely, not sent empty.
void TstLocalIdentity::requestsMustComeFromANativeClient() {
    QFETCH(QString, path);
    QFETCH(QByteArray, token);
    QFETCH(QByteArray, version);
    QFETCH(int, status);
    QFETCH(QString, code);
    ServerFixture service;
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QList<QPair<QByteArray, QByteArray>> headers;
    if (!token.isEmpty()) {
        headers.append({"Authorization", token});
    }
    if (!version.isEmpty()) {
        headers.append({"Clerk-API-Version", version});
    }
    const HttpResponse response = app.send("GET", path, {}, false, headers);
    QCOMPARE(response.status, status);
    QCOMPARE(errorCode(response), code);
}

// The session id comes from GET /v1/client, and a token is minted for it. The JWT is split into
// header, claims and signature. The header must say RS256 with the kid of the first key in the key
// set, and the signature must verify over "header.claims" with that key. The claims must name the
// service's base URL as issuer and the user and session as sub and sid. They must give a 60-second
// lifetime with nbf ten seconds before iat, and no azp.
void TstLocalIdentity::sessionTokensAreShortLivedRs256() {
    ServerFixture service;
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(app.enrol(email, password));
    const QString sessionId =
        jsonOf(fapi(app, "GET", "/v1/client").body)["response"]["last_active_session_id"]
            .toString();
    QVERIFY(!sessionId.isEmpty());

    const HttpResponse minted =
        fapi(app, "POST", QStringLiteral("/v1/client/sessions/%1/tokens").arg(sessionId),
             "organization_id=");
    QCOMPARE(minted.status, 200);
    const QByteArray jwt = jsonOf(minted.body)["jwt"].toString().toLatin1();
    const QList<QByteArray> parts = jwt.split('.');
    QCOMPARE(parts.size(), 3);
    const QJsonObject header = QJsonDocument::fromJson(*Base64Url::decode(parts[0])).object();
    const QJsonObject claims = QJsonDocument::fromJson(*Base64Url::decode(parts[1])).object();

    const HttpResponse jwks = app.send("GET", "/.well-known/jwks.json", {}, false);
    const QJsonObject jwk = jsonOf(jwks.body)["keys"][0].toObject();
    QCOMPARE(header["alg"].toString(), QStringLiteral("RS256"));
    QCOMPARE(header["kid"].toString(), jwk["kid"].toString());
    const auto key = RsaKey::fromJwk(jwk);
    QVERIFY(key);
    // A key set's exponent that makes no signature key is refused: 0, 1 (with which the
    // message is its own signature), with leading zeros too, and even ones.
    for (const char* exponent : {"AA", "AQ", "AAAB", "Ag", "AQAA"}) {
        QJsonObject degenerate = jwk;
        degenerate["e"] = QString::fromLatin1(exponent);
        QVERIFY2(!RsaKey::fromJwk(degenerate), exponent);
    }
    QVERIFY(key->verify(parts[0] + '.' + parts[1], *Base64Url::decode(parts[2])));
    QCOMPARE(claims["iss"].toString(), service.server().issuer());
    QCOMPARE(claims["iss"].toString(), service.baseUrl());
    QCOMPARE(claims["sub"].toString(), app.auth.currentUser()->id);
    QCOMPARE(claims["sid"].toString(), sessionId);
    QCOMPARE(claims["exp"].toDouble() - claims["iat"].toDouble(), 60.0);
    QCOMPARE(claims["nbf"].toDouble(), claims["iat"].toDouble() - 10);
    QVERIFY(!claims.contains("azp"));
}

// Signing out keeps the client token in the store. Minting for the old session is refused 401
// signed_out, and the client then lists no sessions and no last active session. Signing in again
// lets Backend's account call succeed.
void TstLocalIdentity::signOutEndsTheSessionAndKeepsTheClient() {
    ServerFixture service;
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(app.enrol(email, password));
    const QString sessionId =
        jsonOf(fapi(app, "GET", "/v1/client").body)["response"]["last_active_session_id"]
            .toString();
    const QString clientToken = app.clientToken();

    QVERIFY(awaitTask(app.auth.signOut()));
    QVERIFY(!app.auth.hasCurrentUser());
    QCOMPARE(app.clientToken(), clientToken);
    const HttpResponse minted =
        fapi(app, "POST", QStringLiteral("/v1/client/sessions/%1/tokens").arg(sessionId),
             "organization_id=");
    QCOMPARE(minted.status, 401);
    QCOMPARE(errorCode(minted), QStringLiteral("signed_out"));
    const QJsonObject client = jsonOf(fapi(app, "GET", "/v1/client").body)["response"].toObject();
    QVERIFY(client["last_active_session_id"].isNull());
    QVERIFY(client["sessions"].toArray().isEmpty());

    QVERIFY(app.signIn(email, password));
    QVERIFY(awaitTask(app.backend->account()));
}

// The pending email code leaves a row in codes. The checks are: the password is stored as an
// argon2id hash, no clients row holds the client token as is, the code's hash does not contain the
// test code, and no log line contains the password or the client token.
void TstLocalIdentity::secretsAreStoredOnlyAsHashes() {
    ServerFixture service;
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(app.enrol(email, password));
    QVERIFY(awaitTask(app.auth.signOut()));
    QVERIFY(awaitTask(app.auth.signInWithEmailCode(email)));  // a code is pending

    Database& database = *service.server().database();
    QSqlQuery users = database.exec(QStringLiteral("SELECT password_hash FROM users"));
    QVERIFY(users.next());
    QVERIFY(users.value(0).toString().startsWith(QStringLiteral("$argon2id$")));
    QVERIFY(!users.value(0).toString().contains(password));
    QSqlQuery clients = database.exec(QStringLiteral("SELECT token_hash FROM clients"));
    while (clients.next()) {
        QVERIFY(clients.value(0).toString() != app.clientToken());
    }
    QSqlQuery codes = database.exec(QStringLiteral("SELECT code_hash FROM codes"));
    QVERIFY(codes.next());
    QVERIFY(!codes.value(0).toString().contains(QStringLiteral("424242")));
    for (const QString& line : service.logLines()) {
        QVERIFY2(!line.contains(password) && !line.contains(app.clientToken()), qPrintable(line));
    }
}

// A stranger's sign-in started for an unknown address leaves a client without a session. After two
// days, purge removes that idle client but keeps the signed-in one and its sessions. After nine
// days in all, every session and client is gone.
void TstLocalIdentity::endedSessionsAndIdleClientsAreForgotten() {
    ServerFixture service;
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(app.enrol(email, password));
    // A sign-in started for an address and never finished leaves a client behind.
    AppSide stranger(service.server().publishableKey(), service.baseUrl());
    auto headers = fapiHeaders;
    headers.emplaceBack("Content-Type", "application/x-www-form-urlencoded");
    QCOMPARE(stranger
                 .send("POST", "/v1/client/sign_ins?_is_native=1",
                       "identifier=nobody%40example.com", false, headers)
                 .status,
             200);
    Database& database = *service.server().database();
    const auto rows = [&database](const char* table) {
        QSqlQuery query = database.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
        // -1 when the count query yields no row, which fails every later check.
        return query.next() ? query.value(0).toInt() : -1;
    };
    const int clients = rows("clients");
    const int sessions = rows("sessions");
    QVERIFY(clients >= 2);
    QVERIFY(sessions >= 1);

    service.clock.advance(2 * 24 * 3600);
    service.server().identity()->purge();
    // The stranger's client went; the signed-in one stays with its sessions.
    QVERIFY(rows("clients") < clients);
    QVERIFY(rows("clients") >= 1);
    QCOMPARE(rows("sessions"), sessions);

    // A day after its session expired, the signed-in client goes too.
    service.clock.advance(7 * 24 * 3600);
    service.server().identity()->purge();
    QCOMPARE(rows("sessions"), 0);
    QCOMPARE(rows("clients"), 0);
}

QTEST_GUILESS_MAIN(TstLocalIdentity)
#include "tst_localidentity.moc"
