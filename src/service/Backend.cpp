/*
 * Builds and sends the service's HTTP requests. The constructor validates the service address from
 * the bundle once. Every operation then goes through authorized, which fails early with that
 * address fault or a missing sign-in, joins the endpoint name to the base path, and adds the
 * bearer token and user agent. Each operation then goes through send, which hands the request to
 * the transport and turns any status but 200 into a service error. The public operations only set
 * timeout, headers and body, and decode the reply with ReplyDecoder.
 */
#include "Backend.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>

#include "ReplyDecoder.h"
#include "SessionTokenSource.h"
#include "SystemVersion.h"
#include "platform/BundleInfo.h"
#include "platform/Log.h"

namespace {

// Keys read from the bundle information: the service address and the version shown in the user
// agent.
const QString backendURLKey = QStringLiteral("VoxlinBackendURL");
const QString versionKey = QStringLiteral("CFBundleShortVersionString");
const QByteArray jsonType = QByteArrayLiteral("application/json");
const QString extendedModel = QStringLiteral("extended");
const QString standardModel = QStringLiteral("standard");

// The service address is packaging, not user input: a fault here is reported once at
// start-up and then by every operation, with Voxlin code 0 (no HTTP status is involved).
Error addressFault(const QString& why) {
    return Error::voxlin(0, QStringLiteral("The service address (VoxlinBackendURL) ") + why);
}

// Only the literal name localhost or an IP literal in a loopback range counts; other names do not,
// since no name is looked up.
bool isLoopback(const QString& host) {
    if (host == QLatin1String("localhost")) {
        return true;
    }
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

Result<QUrl> parseBaseURL(const QVariant& value) {
    if (!value.isValid()) {
        return addressFault(QStringLiteral("is missing from the information file."));
    }
    // A non-string value becomes an empty URL, which the relative check below rejects.
    const QUrl url(value.typeId() == QMetaType::QString ? value.toString() : QString(),
                   QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) {
        return addressFault(QStringLiteral("is not a valid absolute web address."));
    }
    // The session token travels with every request: only TLS protects it off this machine.
    const bool secure = url.scheme() == QLatin1String("https") ||
                        (url.scheme() == QLatin1String("http") && isLoopback(url.host()));
    if (!secure) {
        return addressFault(QStringLiteral("must use HTTPS (plain HTTP only on this computer)."));
    }
    if (url.hasQuery() || url.hasFragment()) {
        return addressFault(QStringLiteral("must not carry a query or a fragment."));
    }
    return url;
}

// Every byte outside the unreserved set is escaped, so '+', '&', '=' and '%' inside a key
// term reach the service unchanged whether it decodes the query as a form or as a URI.
QString queryItem(const QString& name, const QString& value) {
    // Example: name keyterms and value C++ give keyterms=C%2B%2B; letters, digits and - . _ ~ pass
    // unchanged.
    return QString::fromLatin1(QUrl::toPercentEncoding(name) + '=' +
                               QUrl::toPercentEncoding(value));
}

QString modelName(const QString& model) {
    // Any value but exactly "extended", including "Extended" or an empty string, is sent as
    // "standard".
    return model == extendedModel ? extendedModel : standardModel;
}

Error signedOut() {
    // Used both when no user is signed in and when the token source yields no usable token.
    return Error::voxlin(401, QStringLiteral("Sign in to Voxlin to dictate"));
}

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

}  // namespace

Backend::Backend(HttpTransport& transport, SessionTokenSource& tokens, const BundleInfo& bundle,
                 QString systemVersion)
    : m_transport(transport), m_tokens(tokens) {
    // Exactly one of m_baseURL and m_configurationError ends up set, which lets authorized
    // dereference the address whenever no fault is stored.
    Result<QUrl> base = parseBaseURL(bundle.value(backendURLKey));
    if (base) {
        m_baseURL = *base;
    } else {
        m_configurationError = base.error();
        qCWarning(logGeneral).noquote() << QStringLiteral("Voxlin: ") + base.error().description;
    }
    m_userAgent = userAgentFor(bundle, systemVersion);
}

QString Backend::userAgentFor(const BundleInfo& bundle, QString systemVersion) {
    const QVariant version = bundle.value(versionKey);
    // An empty argument falls back to the running kernel; a version that is missing or not a
    // string shows as 0, giving "Voxlin/0 (Linux <kernel>)".
    if (systemVersion.isEmpty()) {
        systemVersion = SystemVersion::kernel();
    }
    return QStringLiteral("Voxlin/") +
           (version.typeId() == QMetaType::QString ? version.toString() : QStringLiteral("0")) +
           QStringLiteral(" (Linux ") + systemVersion + QLatin1Char(')');
}

QCoro::Task<Result<AccountRecord>> Backend::account() {
    // Same three steps as every operation here: build an authorised request (nothing is sent on
    // failure), send it, then decode the 200 body; the first error is returned unchanged.
    Result<HttpRequest> request = co_await authorized(QStringLiteral("account"), "GET");
    if (!request) {
        co_return request.error();
    }
    Result<QByteArray> body = co_await send(std::move(request).value());
    if (!body) {
        co_return body.error();
    }
    co_return ReplyDecoder::account(*body);
}

QCoro::Task<Result<QString>> Backend::transcribe(QString filePath, QString languageCode,
                                                 QStringList keyterms,
                                                 std::optional<QString> cleanupModel,
                                                 CancelToken cancel) {
    // Items are joined with '&' in this order; each keyterm repeats the name, so two terms give
    // keyterms=a&keyterms=b.
    QStringList items;
    if (!languageCode.isEmpty()) {
        items << queryItem(QStringLiteral("language"), languageCode);
    }
    if (cleanupModel) {
        items << queryItem(QStringLiteral("cleanupModel"), modelName(*cleanupModel));
    }
    for (const QString& term : keyterms) {
        items << queryItem(QStringLiteral("keyterms"), term);
    }
    // Authorised before the file is read and with the longer upload buffer, so a signed-out user
    // fails without touching the recording.
    Result<HttpRequest> request = co_await authorized(
        QStringLiteral("transcribe"), "POST", items.join(QLatin1Char('&')), uploadTokenBuffer);
    if (!request) {
        co_return request.error();
    }
    request.value().timeout = 60;
    request.value().setHeader("Content-Type", "audio/wav");
    QFile file(filePath);
    QByteArray audio;
    // A failed open leaves audio empty but sets file.error(), so the check below covers both a
    // failed open and a failed read; the error's code becomes the Error's code under the "File"
    // domain.
    if (file.open(QIODevice::ReadOnly)) {
        audio = file.readAll();
    }
    if (file.error() != QFileDevice::NoError) {
        co_return Error{QStringLiteral("File"), file.error(),
                        QStringLiteral("The recording could not be read: ") + file.errorString()};
    }
    request.value().body = std::move(audio);
    Result<QByteArray> body = co_await send(std::move(request).value(), std::move(cancel));
    if (!body) {
        co_return body.error();
    }
    co_return ReplyDecoder::text(*body);
}

QCoro::Task<Result<QString>> Backend::clean(QString text, TextCleaner::Mode mode, bool typed,
                                            QString model, CancelToken cancel) {
    Result<HttpRequest> request = co_await authorized(QStringLiteral("cleanup"), "POST");
    if (!request) {
        co_return request.error();
    }
    // A shorter deadline than the 60 seconds that authorized sets by default.
    request.value().timeout = 25;
    request.value().setHeader("Content-Type", jsonType);
    // typed picks the source name, "selection" when true and "dictation" otherwise; the model goes
    // through modelName as in transcribe.
    request.value().body = compact({
        {QStringLiteral("text"), text},
        {QStringLiteral("mode"), TextCleaner::wireName(mode)},
        {QStringLiteral("source"),
         typed ? QStringLiteral("selection") : QStringLiteral("dictation")},
        {QStringLiteral("model"), modelName(model)},
    });
    Result<QByteArray> body = co_await send(std::move(request).value(), std::move(cancel));
    if (!body) {
        co_return body.error();
    }
    co_return ReplyDecoder::text(*body);
}

QCoro::Task<Result<SettingsSynced>> Backend::settings() {
    Result<HttpRequest> request = co_await authorized(QStringLiteral("settings"), "GET");
    if (!request) {
        co_return request.error();
    }
    Result<QByteArray> body = co_await send(std::move(request).value());
    if (!body) {
        co_return body.error();
    }
    co_return ReplyDecoder::settings(*body);
}

QCoro::Task<Result<SettingsSynced>> Backend::save(SettingsSynced record) {
    Result<HttpRequest> request = co_await authorized(QStringLiteral("settings"), "POST");
    if (!request) {
        co_return request.error();
    }
    request.value().setHeader("Content-Type", jsonType);
    request.value().body = compact(record.toJson());
    Result<QByteArray> body = co_await send(std::move(request).value());
    if (!body) {
        co_return body.error();
    }
    co_return ReplyDecoder::settings(*body);
}

QCoro::Task<Result<void>> Backend::report(QJsonArray events) {
    Result<HttpRequest> request = co_await authorized(QStringLiteral("events"), "POST");
    if (!request) {
        co_return request.error();
    }
    request.value().timeout = 20;
    request.value().setHeader("Content-Type", jsonType);
    request.value().body = compact({{QStringLiteral("events"), events}});
    // The body of a 200 reply is ignored; only the status matters.
    Result<QByteArray> body = co_await send(std::move(request).value());
    if (!body) {
        co_return body.error();
    }
    co_return Result<void>();
}

QCoro::Task<Result<QString>> Backend::token(double buffer) {
    // Checked first, so a signed-out user gets the 401 without the token source being asked.
    if (!m_tokens.hasCurrentUser()) {
        co_return signedOut();
    }
    Result<std::optional<QString>> token = co_await m_tokens.sessionToken(buffer);
    if (!token) {
        co_return token.error();
    }
    // An empty token could only be refused by the service: treat it as none.
    if (!token->has_value() || (*token)->isEmpty()) {
        co_return signedOut();
    }
    co_return **token;
}

QCoro::Task<Result<HttpRequest>> Backend::authorized(QString component, QByteArray method,
                                                     QString query, double buffer) {
    if (m_configurationError) {
        // WORKAROUND: QCoro 0.8's co_return moves from a non-const lvalue; hand it a copy.
        co_return Error(*m_configurationError);
    }
    QUrl url = *m_baseURL;
    // Trailing slashes are trimmed before appending, so a base path of /api/ or /api gives
    // /api/account, and an empty path gives /account.
    QString path = url.path(QUrl::FullyEncoded);
    while (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    url.setPath(path + QLatin1Char('/') + component, QUrl::StrictMode);
    if (!query.isEmpty()) {
        // The query arrives already percent-encoded by queryItem; an empty one leaves the URL
        // without a query.
        url.setQuery(query, QUrl::StrictMode);
    }
    HttpRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    // Default deadline in seconds; operations that need another one overwrite it after this
    // returns.
    request.timeout = 60;
    // The token is fetched last, after the URL is built, and a failure here returns its error with
    // nothing sent.
    Result<QString> token = co_await this->token(buffer);
    if (!token) {
        co_return token.error();
    }
    request.setHeader("Authorization", "Bearer " + token->toUtf8());
    request.setHeader("User-Agent", m_userAgent.toUtf8());
    co_return request;
}

QCoro::Task<Result<QByteArray>> Backend::send(HttpRequest request, CancelToken cancel) {
    Result<HttpResponse> response =
        co_await m_transport.send(std::move(request), std::move(cancel));
    if (!response) {
        co_return response.error();
    }
    // Only 200 is success: a 201 or 204 reply also becomes an error carrying its status.
    if (response->status == 200) {
        co_return std::move(response.value().body);
    }
    const int status = response->status;
    // The failure body's message is used when ReplyDecoder can read one; otherwise a 500 reply
    // becomes "Voxlin server error 500".
    Result<QString> message = ReplyDecoder::failure(response->body);
    co_return Error::voxlin(
        status, message ? *message : QStringLiteral("Voxlin server error %1").arg(status));
}
