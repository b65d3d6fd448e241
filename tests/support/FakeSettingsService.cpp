/*
 * Holds the settings record in memory and answers the requests that send receives. send records
 * each request, fails it as offline when needed, and builds the answer at once. It then waits
 * `latency` virtual seconds on the clock, which cancellation can cut short. A POST merges its
 * fields into the record only if the merged object still parses as SettingsSynced. Replies leave
 * out ignoredFields, as an older service would.
 */
#include "FakeSettingsService.h"

#include <QJsonDocument>
#include <QTest>

#include "platform/Clock.h"
#include "service/TransportError.h"

namespace {

// The endpoint is the last path segment, so a URL whose path ends in "/settings" gives "settings".
QString endpointOf(const HttpRequest& request) {
    return request.url.path().section(QLatin1Char('/'), -1);
}

HttpResponse json(int status, const QJsonObject& object) {
    return HttpResponse{status,
                        {{"Content-Type", "application/json"}},
                        QJsonDocument(object).toJson(QJsonDocument::Compact)};
}

HttpResponse failure(int status, const QString& text) {
    return json(status, QJsonObject{{QStringLiteral("error"), text}});
}

}  // namespace

QCoro::Task<Result<HttpResponse>> FakeSettingsService::send(HttpRequest request,
                                                            CancelToken cancel) {
    m_requests.append(request);
    // Setting online to false means qFail fires once. Every later request then fails as offline
    // instead of failing the test again.
    if (m_requests.size() > requestLimit && online) {
        QTest::qFail("FakeSettingsService: too many requests; a sync that does not stop?", __FILE__,
                     __LINE__);
        online = false;
    }
    if (!online) {
        co_return TransportError::make(TransportError::notConnected);
    }
    // The service acts on arrival; only the answer travels for `latency`.
    const HttpResponse response = answer(request);
    if (latency > 0) {
        // A false result means the wait was cancelled, and the already computed answer is dropped.
        const bool answered = co_await m_clock.sleep(latency, cancel);
        if (!answered) {
            co_return Error::cancelled();
        }
    }
    co_return response;
}

HttpResponse FakeSettingsService::answer(const HttpRequest& request) {
    const QString endpoint = endpointOf(request);
    if (request.method == "GET" && endpoint == QLatin1String("account")) {
        if (accountStatus != 200) {
            return failure(accountStatus, errorText);
        }
        return json(200, QJsonObject{{QStringLiteral("email"), email}});
    }
    if (endpoint == QLatin1String("settings") && request.method == "GET") {
        return settingsReply(settingsStatus);
    }
    // Null values and ignored fields are skipped, so a POST can neither clear a stored field nor
    // set an ignored one.
    if (endpoint == QLatin1String("settings") && request.method == "POST") {
        if (settingsStatus != 200) {
            return failure(settingsStatus, errorText);
        }
        const QJsonDocument body = QJsonDocument::fromJson(request.body.value_or(QByteArray()));
        QJsonObject held = record.toJson();
        const QJsonObject sent = body.object();
        for (auto it = sent.begin(); it != sent.end(); ++it) {
            if (!ignoredFields.contains(it.key()) && !it.value().isNull()) {
                held.insert(it.key(), it.value());
            }
        }
        const std::optional<SettingsSynced> stored = SettingsSynced::fromJson(held);
        // A body that is not an object leaves `held` unchanged, so it must be rejected explicitly.
        // On a 400 the record stays as it was.
        if (!body.isObject() || !stored) {
            return failure(400, QStringLiteral("Malformed settings"));
        }
        record = *stored;
        return settingsReply(200);
    }
    const QByteArray what =
        "FakeSettingsService: unexpected " + request.method + ' ' + request.url.toEncoded();
    QTest::qFail(what.constData(), __FILE__, __LINE__);
    return failure(404, QStringLiteral("Not found"));
}

// Stripping ignoredFields here keeps GET and POST replies consistent with each other.
HttpResponse FakeSettingsService::settingsReply(int status) const {
    if (status != 200) {
        return failure(status, errorText);
    }
    QJsonObject held = record.toJson();
    for (const QString& name : ignoredFields) {
        held.remove(name);
    }
    return json(200, held);
}

// std::count_if returns a difference type, which is narrowed to int.
int FakeSettingsService::count(const QByteArray& method, const QString& endpoint) const {
    return static_cast<int>(
        std::count_if(m_requests.begin(), m_requests.end(), [&](const HttpRequest& request) {
            return request.method == method && endpointOf(request) == endpoint;
        }));
}

// A body that does not parse as a JSON object appears as an empty object.
QList<QJsonObject> FakeSettingsService::saves() const {
    QList<QJsonObject> bodies;
    for (const HttpRequest& request : m_requests) {
        if (request.method == "POST" && endpointOf(request) == QLatin1String("settings")) {
            bodies << QJsonDocument::fromJson(request.body.value_or(QByteArray())).object();
        }
    }
    return bodies;
}
