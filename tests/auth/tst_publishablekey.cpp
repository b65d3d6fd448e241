/*
 * Data-driven tests of PublishableKey::parse. Each valid key is a pk_test_ or pk_live_ prefix
 * followed by base64 of a host and a dollar sign, and it must give the expected Frontend API base
 * URL and production flag. Each malformed key must fail with an AuthError invalidKey error whose
 * description matches word for word. The key() helper builds keys from plain text, so each row
 * names its host directly. The rows expect http only for loopback hosts and https for every other
 * host.
 */
#include <QTest>

#include "auth/AuthError.h"
#include "auth/PublishableKey.h"

namespace {

// Appends base64 of text to the prefix. When padded is false the trailing '=' signs are dropped,
// so the same host gives both forms and the padded row checks that parse accepts either.
QString key(const char* prefix, const QByteArray& text, bool padded = false) {
    const auto options = padded ? QByteArray::Base64Encoding : QByteArray::OmitTrailingEquals;
    // Latin-1 is enough here because the prefix and the base64 output are plain ASCII.
    return QString::fromLatin1(prefix + text.toBase64(options));
}

}  // namespace

class PublishableKeyTest : public QObject {
    Q_OBJECT
private slots:
    void validKeysNameTheirFrontendApi_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<bool>("production");
        // This row is a literal key rather than a key() result, so parsing is checked apart from
        // the helper's encoding.
        QTest::newRow("documented example") << "pk_test_ZXhhbXBsZS5hY2NvdW50cy5kZXYk"
                                            << "https://example.accounts.dev" << false;
        QTest::newRow("live, unpadded")
            << key("pk_live_", "clerk.voxlin.app$") << "https://clerk.voxlin.app" << true;
        QTest::newRow("live, padded")
            << key("pk_live_", "clerk.voxlin.app$", true) << "https://clerk.voxlin.app" << true;
        // A port alone does not change the scheme: a host that is not loopback keeps https.
        QTest::newRow("remote host with a port stays on TLS")
            << key("pk_test_", "fapi.example.com:8443$") << "https://fapi.example.com:8443"
            << false;
        QTest::newRow("loopback address")
            << key("pk_test_", "127.0.0.1:54321$") << "http://127.0.0.1:54321" << false;
        // Any 127.x.x.x address is expected to count as loopback, not just 127.0.0.1.
        QTest::newRow("other loopback address")
            << key("pk_test_", "127.1.2.3:8080$") << "http://127.1.2.3:8080" << false;
        QTest::newRow("localhost")
            << key("pk_test_", "localhost:3000$") << "http://localhost:3000" << false;
        QTest::newRow("IPv6 loopback")
            << key("pk_test_", "[::1]:3000$") << "http://[::1]:3000" << false;
        QTest::newRow("a host that merely starts like loopback")
            << key("pk_test_", "127.0.0.1.example.com$") << "https://127.0.0.1.example.com"
            << false;
    }
    void validKeysNameTheirFrontendApi() {
        QFETCH(QString, key);
        QFETCH(QString, baseUrl);
        QFETCH(bool, production);
        const auto parsed = PublishableKey::parse(key);
        // The parser's description is read only when parse failed, and it becomes the failure
        // message.
        QVERIFY2(parsed.ok(), qPrintable(parsed.ok() ? QString() : parsed.error().description));
        // The parse result is dereferenced like a pointer to reach the parsed key.
        QCOMPARE(parsed->baseUrl().toString(), baseUrl);
        QCOMPARE(parsed->isProduction(), production);
    }

    void badKeysGiveAClearError_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("description");
        // Every invalid-key description shares this sentence, with %1 filled by the reason, so the
        // comparison checks the full text.
        const QString notValid = QStringLiteral("The Clerk publishable key is not valid: %1.");
        const QString notHost = notValid.arg("its Frontend API address is not a host name");
        const QString noAddress = notValid.arg("it names no Frontend API address");
        // An empty key gets its own message rather than the invalid-key sentence.
        QTest::newRow("empty") << ""
                               << "No Clerk publishable key is configured.";
        QTest::newRow("secret key") << key("sk_test_", "example.accounts.dev$")
                                    << notValid.arg("it must start with pk_test_ or pk_live_");
        // An empty remainder after the prefix is reported as not base64.
        QTest::newRow("nothing after the prefix")
            << "pk_test_" << notValid.arg("its text after the prefix is not base64");
        QTest::newRow("not base64")
            << "pk_test_%%%%" << notValid.arg("its text after the prefix is not base64");
        // The '-' and '_' of the URL-safe alphabet are rejected.
        QTest::newRow("base64url alphabet")
            << "pk_test_ZXhh_-bXBsZS5hY2NvdW50cy5kZXYk"
            << notValid.arg("its text after the prefix is not base64");
        // The decoded text must end in exactly one dollar sign; a missing or extra one means no
        // address.
        QTest::newRow("no dollar") << key("pk_test_", "example.accounts.dev") << noAddress;
        QTest::newRow("two dollars") << key("pk_test_", "exa$mple.accounts.dev$") << noAddress;
        QTest::newRow("only a dollar") << key("pk_test_", "$") << notHost;
        // A dotless name fails here, while localhost passes in the valid rows.
        QTest::newRow("no dot") << key("pk_test_", "intranet$") << notHost;
        QTest::newRow("a path") << key("pk_test_", "example.com/evil$") << notHost;
        QTest::newRow("user info") << key("pk_test_", "user@example.com$") << notHost;
        // A port that is not numeric makes the whole host invalid.
        QTest::newRow("bad port") << key("pk_test_", "127.0.0.1:port$") << notHost;
    }
    void badKeysGiveAClearError() {
        QFETCH(QString, key);
        QFETCH(QString, description);
        const auto parsed = PublishableKey::parse(key);
        QVERIFY(!parsed.ok());
        // Domain, code and description are compared together.
        QCOMPARE(parsed.error(), (Error{AuthError::domain, AuthError::invalidKey, description}));
    }
};

QTEST_GUILESS_MAIN(PublishableKeyTest)
#include "tst_publishablekey.moc"
