/*
 * Drives the application's authentication client and service client against a running service,
 * over the real HTTP transport with an in-memory secret store. The constructor configures auth
 * with the publishable key and a fixed keychain name. It then puts the base URL and a version into
 * the simulated bundle, so the Backend built last reaches the same service. signUp and signIn go
 * through the client's own steps, while enrol posts raw form requests and ends with signIn. send
 * is the shared low-level path, adding the session token when bearer is set.
 */
#include "AppSide.h"

#include <QJsonDocument>

#include "auth/TaskWait.h"

namespace {

// The keychain name auth stores its secrets under; clientToken reads the entry keychain +
// "/clientToken" back from the memory store.
const QString keychain = QStringLiteral("app.voxlin.server-test");

}  // namespace

// transport, secrets and clock are declared before auth, so they already exist when auth is
// constructed with them. Backend is made only after the bundle holds the backend URL.
AppSide::AppSide(const QString& publishableKey, const QString& baseUrl)
    : base(baseUrl), auth(transport, secrets, clock, QStringLiteral("Voxlin/1.0 (Linux 6.1.0)")) {
    auth.configure(publishableKey, keychain);
    bundle.values.insert(QStringLiteral("VoxlinBackendURL"), baseUrl);
    bundle.values.insert(QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0"));
    backend = std::make_unique<Backend>(transport, auth, bundle, QStringLiteral("6.1.0"));
}

// Every step must succeed in order: load, then a sign-up reporting codeSent, then the fixed test
// code reporting done with a current user. Any failed task or other step gives false.
bool AppSide::signUp(const QString& email, const QString& password) {
    if (!awaitTask(auth.load())) {
        return false;
    }
    const auto sent = awaitTask(auth.signUp(email, password));
    if (!sent || *sent != AuthClient::Step::codeSent) {
        return false;
    }
    const auto done = awaitTask(auth.submitCode(QStringLiteral("424242")));
    return done && *done == AuthClient::Step::done && auth.hasCurrentUser();
}

// The sign-up's id comes from response.id, and its Authorization response header is carried on the
// prepare and attempt calls. The attempt must report status "complete" before signIn runs, and the
// result is false on any non-200 status or an empty id.
bool AppSide::enrol(const QString& email, const QString& password) {
    QList<QPair<QByteArray, QByteArray>> headers{
        {"Clerk-API-Version", "2026-05-12"}, {"Content-Type", "application/x-www-form-urlencoded"}};
    const HttpResponse created = send("POST", QStringLiteral("/v1/client/sign_ups?_is_native=1"),
                                      "email_address=" + QUrl::toPercentEncoding(email) +
                                          "&password=" + QUrl::toPercentEncoding(password),
                                      false, headers);
    const QString id = QJsonDocument::fromJson(created.body)["response"]["id"].toString();
    if (created.status != 200 || id.isEmpty()) {
        return false;
    }
    headers.append({"Authorization", created.header("Authorization")});
    const QString base = QStringLiteral("/v1/client/sign_ups/%1/").arg(id);
    const HttpResponse prepared =
        send("POST", base + QStringLiteral("prepare_verification?_is_native=1"),
             "strategy=email_code", false, headers);
    const HttpResponse attempted =
        send("POST", base + QStringLiteral("attempt_verification?_is_native=1"),
             "strategy=email_code&code=424242", false, headers);
    return prepared.status == 200 && attempted.status == 200 &&
           QJsonDocument::fromJson(attempted.body)["response"]["status"].toString() ==
               QLatin1String("complete") &&
           signIn(email, password);
}

bool AppSide::signIn(const QString& email, const QString& password) {
    if (!awaitTask(auth.load())) {
        return false;
    }
    const auto done = awaitTask(auth.signInWithPassword(email, password));
    return done && *done == AuthClient::Step::done && auth.hasCurrentUser();
}

// The task yields an optional token, so either layer being empty gives an empty string.
QString AppSide::sessionToken() {
    const auto token = awaitTask(auth.sessionToken(10));
    return token && *token ? **token : QString();
}

QString AppSide::clientToken() const {
    return secrets.secrets.value(keychain + QStringLiteral("/clientToken"));
}

HttpResponse AppSide::send(const QByteArray& method, const QString& pathAndQuery,
                           const QByteArray& body, bool bearer,
                           const QList<QPair<QByteArray, QByteArray>>& headers) {
    HttpRequest request;
    request.method = method;
    // With StrictMode, a path with characters that are invalid in a URL makes the URL invalid
    // instead of being silently corrected.
    request.url = QUrl(base + pathAndQuery, QUrl::StrictMode);
    if (bearer) {
        request.setHeader("Authorization", "Bearer " + sessionToken().toUtf8());
    }
    for (const auto& [name, value] : headers) {
        request.setHeader(name, value);
    }
    // A POST always gets the body, even an empty one; other methods get one only when one is
    // given.
    if (!body.isEmpty() || method == "POST") {
        request.body = body;
    }
    const auto response = awaitTask(transport.send(request, CancelToken()));
    // Only a transport failure, with no HTTP answer at all, ends the run; an error status is
    // returned like any other answer.
    if (!response) {
        qFatal("a request to %s failed: %s", qPrintable(pathAndQuery),
               qPrintable(response.error().description));
    }
    return *response;
}
