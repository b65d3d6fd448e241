// The session tokens the service accepts: RS256 from the issuer's keys, within their times.
#include <QFile>
#include <QJsonDocument>
#include <QTest>

#include "AppSide.h"
#include "RawClient.h"
#include "ServerFixture.h"
#include "TestClock.h"
#include "TestWav.h"
#include "identity/Base64Url.h"
#include "identity/LocalIdentity.h"
#include "identity/LocalKeySource.h"
#include "identity/RsaKey.h"
#include "identity/TokenVerifier.h"

namespace {

// The issuer the verifiers here expect. A token whose iss claim differs is refused as invalid.
const QString issuer = QStringLiteral("http://127.0.0.1:8787");

// A token of any header and claims, signed by key (or with the given signature).
QByteArray token(const QJsonObject& header, const QJsonObject& claims, const RsaKey& key) {
    // The signing input is the compact JSON header and claims, each base64url-encoded, joined by a
    // dot. The encoded signature of that input follows after a second dot, giving
    // header.claims.signature.
    const QByteArray input =
        Base64Url::encode(QJsonDocument(header).toJson(QJsonDocument::Compact)) + '.' +
        Base64Url::encode(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    // Only the bytes of input are signed, so changing either encoded part afterwards leaves a
    // signature that no longer matches.
    return input + '.' + Base64Url::encode(key.sign(input));
}

}  // namespace

class TstServerTokens : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void verifies_data();
    void verifies();
    void checksTheAuthorisedParty_data();
    void checksTheAuthorisedParty();
    void refusalsReachTheClientAs401();
    void theTokenIsCheckedWhenTheHeadArrives();
    void acceptsTheTokensOfAConfiguredClerkInstance();

private:
    // The key the tests' LocalKeySource publishes under its key id; tokens signed with it are the
    // valid ones.
    std::shared_ptr<RsaKey> m_key;
    // Never published. Signing with it under m_key's key id shows that the signature itself is
    // checked, not only the id.
    std::shared_ptr<RsaKey> m_otherKey;
};

// Both keys are generated once for the whole test case, so every row and every test sees the same
// pair and the same key ids.
void TstServerTokens::initTestCase() {
    m_key = RsaKey::generate();
    m_otherKey = RsaKey::generate();
}

// Each row names one change to an otherwise valid token as name=value, with the expected outcome:
// ok, expired, missing, or anything else for invalid.
void TstServerTokens::verifies_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("outcome");

    QTest::newRow("valid") << ""
                           << "ok";
    // Clock skew is tolerated for a few seconds. A token 3 seconds past exp passes but 6 past is
    // refused as expired; an nbf 3 seconds ahead passes but 10 ahead is invalid.
    QTest::newRow("expired") << "exp=-6"
                             << "expired";
    QTest::newRow("expired within the skew") << "exp=-3"
                                             << "ok";
    QTest::newRow("not yet valid") << "nbf=+10"
                                   << "invalid";
    QTest::newRow("not yet valid within the skew") << "nbf=+3"
                                                   << "ok";
    QTest::newRow("another key under the same id") << "key=other"
                                                   << "invalid";
    QTest::newRow("an unknown key id") << "kid=ins_unknown"
                                       << "invalid";
    QTest::newRow("another issuer") << "iss=https://evil.example"
                                    << "invalid";
    QTest::newRow("HS256") << "alg=HS256"
                           << "invalid";
    QTest::newRow("alg none") << "alg=none"
                              << "invalid";
    QTest::newRow("no subject") << "sub="
                                << "invalid";
    QTest::newRow("no expiry") << "exp=none"
                               << "invalid";
    QTest::newRow("a payload changed after signing") << "tamper"
                                                     << "invalid";
    // An empty or non-Bearer Authorization value counts as missing. A Bearer value that is not a
    // well-formed three-part token counts as invalid.
    QTest::newRow("missing") << "header="
                             << "missing";
    QTest::newRow("not a bearer") << "header=Basic YWRhOnB3"
                                  << "missing";
    QTest::newRow("not a JWT") << "header=Bearer abc.def"
                               << "invalid";
}

void TstServerTokens::verifies() {
    QFETCH(QString, change);
    QFETCH(QString, outcome);
    TestClock clock;
    LocalKeySource keys(m_key);
    TokenVerifier verifier(keys, issuer, clock);

    const qint64 now = clock.nowSeconds();
    // The baseline is valid at now, with nbf 10 seconds back and exp 60 ahead, so each row's
    // single change decides the outcome.
    QJsonObject header{{"alg", "RS256"}, {"kid", m_key->keyId()}, {"typ", "JWT"}};
    QJsonObject claims{{"sub", "user_1"},    {"sid", "sess_1"},         {"iss", issuer},
                       {"iat", double(now)}, {"nbf", double(now - 10)}, {"exp", double(now + 60)}};
    const RsaKey* signer = m_key.get();
    const QString name = change.section(QLatin1Char('='), 0, 0);
    const QString value = change.section(QLatin1Char('='), 1);
    // exp=none removes the claim, unlike the other exp rows, which move it relative to now.
    if (name == QLatin1String("exp") && value == QLatin1String("none")) {
        claims.remove("exp");
    } else if (name == QLatin1String("exp") || name == QLatin1String("nbf")) {
        // For exp=-6 this sets exp to now - 6; for nbf=+10, nbf becomes now + 10.
        claims.insert(name, double(now + value.toInt()));
    } else if (name == QLatin1String("key")) {
        signer = m_otherKey.get();
    } else if (name == QLatin1String("kid") || name == QLatin1String("alg")) {
        // Only the header changes here; the token is still signed by m_key, so any refusal comes
        // from the header's alg or kid.
        header.insert(name, value);
    } else if (name == QLatin1String("iss") || name == QLatin1String("sub")) {
        claims.insert(name, value);
    }
    QByteArray authorization = "Bearer " + token(header, claims, *signer);
    // The signature still covers the original claims. Swapping in a payload with sub user_2 keeps
    // the form but breaks the signature. mid(7) drops the seven characters of "Bearer ".
    if (name == QLatin1String("tamper")) {
        QList<QByteArray> parts = authorization.mid(7).split('.');
        claims.insert("sub", "user_2");
        parts[1] = Base64Url::encode(QJsonDocument(claims).toJson(QJsonDocument::Compact));
        authorization = "Bearer " + parts.join('.');
    } else if (name == QLatin1String("header")) {
        // Header rows discard the built token and send the value as the whole Authorization text.
        authorization = value.toLatin1();
    }

    const TokenVerifier::Outcome result = verifier.verify(authorization);
    if (outcome == QLatin1String("ok")) {
        QVERIFY(result.token);
        QCOMPARE(result.token->userId, QStringLiteral("user_1"));
        QCOMPARE(result.token->sessionId, QStringLiteral("sess_1"));
        return;
    }
    QVERIFY(!result.token);
    // Any outcome other than expired or missing expects the invalid refusal.
    const auto expected = outcome == QLatin1String("expired")   ? TokenVerifier::Refusal::expired
                          : outcome == QLatin1String("missing") ? TokenVerifier::Refusal::missing
                                                                : TokenVerifier::Refusal::invalid;
    QCOMPARE(result.refusal, expected);
}

// Each row gives the authorised parties the verifier is built with, the azp claim the token
// carries, and whether it must be accepted.
void TstServerTokens::checksTheAuthorisedParty_data() {
    QTest::addColumn<QStringList>("parties");
    QTest::addColumn<QJsonValue>("azp");
    QTest::addColumn<bool>("accepted");

    const QStringList ours{"https://app.example", "https://web.example"};
    QTest::newRow("a listed party") << ours << QJsonValue("https://web.example") << true;
    QTest::newRow("another party") << ours << QJsonValue("https://evil.example") << false;
    // The match is exact: a listed party followed by more text is refused.
    QTest::newRow("a listed party's prefix")
        << ours << QJsonValue("https://app.example.evil") << false;
    QTest::newRow("not a text") << ours << QJsonValue(1) << false;
    QTest::newRow("an empty party") << ours << QJsonValue("") << false;
    // An absent azp is accepted even with a list configured, while an empty or non-text azp is
    // refused. An empty list accepts any party.
    QTest::newRow("no party in the token") << ours << QJsonValue(QJsonValue::Undefined) << true;
    QTest::newRow("no list: any party")
        << QStringList() << QJsonValue("https://evil.example") << true;
}

void TstServerTokens::checksTheAuthorisedParty() {
    QFETCH(QStringList, parties);
    QFETCH(QJsonValue, azp);
    QFETCH(bool, accepted);
    TestClock clock;
    LocalKeySource keys(m_key);
    TokenVerifier verifier(keys, issuer, clock, parties);

    QJsonObject claims{
        {"sub", "user_1"}, {"iss", issuer}, {"exp", double(clock.nowSeconds() + 60)}};
    // Undefined stands for leaving the claim out, not for inserting a null.
    if (!azp.isUndefined()) {
        claims.insert("azp", azp);
    }
    // The token carries no typ, sid, iat or nbf, so the accepted rows show none of these is
    // required.
    const TokenVerifier::Outcome result = verifier.verify(
        "Bearer " + token({{"alg", "RS256"}, {"kid", m_key->keyId()}}, claims, *m_key));
    QCOMPARE(bool(result.token), accepted);
    if (!accepted) {
        QCOMPARE(result.refusal, TokenVerifier::Refusal::invalid);
    }
}

// A token the service issued is accepted while fresh. Once the test clock passes its lifetime it
// gets a 401 whose error text is the verifier's message for an expired token.
void TstServerTokens::refusalsReachTheClientAs401() {
    ServerFixture service;
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(app.enrol(QStringLiteral("ada@example.com"), QStringLiteral("correct horse")));
    const QString valid = app.sessionToken();
    QCOMPARE(app.send("GET", "/settings").status, 200);

    // The same token a minute and more later.
    service.clock.advance(70);
    const HttpResponse expired =
        app.send("GET", "/settings", {}, false, {{"Authorization", "Bearer " + valid.toLatin1()}});
    QCOMPARE(expired.status, 401);
    QCOMPARE(QJsonDocument::fromJson(expired.body)["error"].toString(),
             TokenVerifier::message(TokenVerifier::Refusal::expired));
}

// The token is judged by the clock when the request head arrives. Time passing while the body
// arrives does not expire it.
void TstServerTokens::theTokenIsCheckedWhenTheHeadArrives() {
    // The body's pause below is longer than a token lives, not than a body may pause.
    ServerFixture service([](ServerConfig& config) { config.bodyTimeoutSeconds = 600; });
    AppSide app(service.server().publishableKey(), service.baseUrl());
    QVERIFY(app.enrol(QStringLiteral("ada@example.com"), QStringLiteral("correct horse")));
    const QByteArray recording = TestWav::speech(1);
    // The head stops before its last line break so each request below can add its own ending, with
    // or without Expect.
    const QByteArray head =
        "POST /transcribe HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
        app.sessionToken().toLatin1() +
        "\r\nContent-Type: audio/wav\r\nContent-Length: " + QByteArray::number(recording.size());

    // The body arrives after the token has expired: the head was in time.
    RawClient slow(service.server().port());
    // Expect: 100-continue makes the server answer the head before any body is sent. The 100
    // Continue reply shows the head, token included, was accepted.
    slow.send(head + "\r\nExpect: 100-continue\r\n\r\n");
    QVERIFY(slow.waitFor("100 Continue").contains("100 Continue"));
    // Advancing the test clock by 70 seconds takes the token past its lifetime without real
    // waiting. The body then follows in two pieces.
    service.clock.advance(70);
    slow.send(recording.left(1000));
    slow.send(recording.mid(1000));
    QVERIFY(slow.waitFor("}").contains("scripted transcript"));
    QCOMPARE(slow.status(), 200);

    // A token already expired when the head arrives is refused without waiting for the body.
    RawClient late(service.server().port());
    // The same head, sent after the clock moved on, with no Expect and no body; the 401 arrives
    // without a body being sent.
    late.send(head + "\r\n\r\n");
    QVERIFY(late.waitFor("}").contains("Your sign-in has expired"));
    QCOMPARE(late.status(), 401);
}

// One fixture issues tokens and publishes its keys. The second is set to the first one's issuer
// and one authorised party, so it verifies against that issuer instead of itself.
void TstServerTokens::acceptsTheTokensOfAConfiguredClerkInstance() {
    // One service plays the Clerk instance (its JWKS); the other accepts its tokens.
    ServerFixture clerk;
    AppSide app(clerk.server().publishableKey(), clerk.baseUrl());
    QVERIFY(app.enrol(QStringLiteral("ada@example.com"), QStringLiteral("correct horse")));
    const QString clerkToken = app.sessionToken();
    ServerFixture service([&](ServerConfig& config) {
        config.clerkFrontendApi = clerk.server().issuer();
        config.clerkAuthorizedParties = {QStringLiteral("https://app.example")};
    });
    // In this mode the service has no publishable key, so the client is built without one.
    QVERIFY(service.server().publishableKey().isEmpty());
    AppSide client(QString(), service.baseUrl());

    const HttpResponse accepted = client.send("POST", "/settings", R"({"playSounds":false})", false,
                                              {{"Authorization", "Bearer " + clerkToken.toLatin1()},
                                               {"Content-Type", "application/json"}});
    // A response echoing the written settings shows the request passed the token check and was
    // handled.
    QCOMPARE(accepted.status, 200);
    QCOMPARE(accepted.body, QByteArray(R"({"playSounds":false})"));

    // A token of the service's own kind, from a key the instance does not publish.
    const qint64 now = service.clock.nowSeconds();
    // Signed by m_key, which the issuing fixture does not publish, so the right issuer and form
    // alone still get a 401.
    const QByteArray forged = token(
        {{"alg", "RS256"}, {"kid", m_key->keyId()}, {"typ", "JWT"}},
        {{"sub", "user_1"}, {"iss", clerk.server().issuer()}, {"exp", double(now + 60)}}, *m_key);
    const HttpResponse refused =
        client.send("GET", "/settings", {}, false, {{"Authorization", "Bearer " + forged}});
    QCOMPARE(refused.status, 401);

    // Tokens of the instance's own key, for this application and for another one.
    QFile pem(clerk.config.dataDir + QStringLiteral("/identity-key.pem"));
    QVERIFY(pem.open(QIODevice::ReadOnly));
    const auto clerkKey = RsaKey::fromPrivatePem(pem.readAll());
    QVERIFY(clerkKey);
    // Key, issuer and expiry are the same, and only azp differs: the listed party gets 200, any
    // other 401.
    for (const auto& [party, status] :
         {std::pair{"https://app.example", 200}, std::pair{"https://other-app.example", 401}}) {
        const QByteArray issued =
            token({{"alg", "RS256"}, {"kid", clerkKey->keyId()}, {"typ", "JWT"}},
                  {{"sub", "user_1"},
                   {"iss", clerk.server().issuer()},
                   {"azp", party},
                   {"exp", double(now + 60)}},
                  *clerkKey);
        QCOMPARE(client.send("GET", "/settings", {}, false, {{"Authorization", "Bearer " + issued}})
                     .status,
                 status);
    }
    // Its own FAPI paths are not served in this mode.
    QCOMPARE(client.send("GET", "/.well-known/jwks.json", {}, false).status, 404);
}

// Runs the slots without a GUI application; the moc include supplies the Q_OBJECT code for the
// class declared in this file.
QTEST_GUILESS_MAIN(TstServerTokens)
#include "tst_servertokens.moc"
