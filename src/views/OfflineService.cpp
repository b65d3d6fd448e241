/*
 * Answers every request at once with status 200 and a JSON body. Only paths ending in "/account"
 * get content: a made-up e-mail, or, while accountError is set, status 500 with that text under
 * "error". Every other path gets an empty object.
 */
#include "OfflineService.h"

#include <QJsonDocument>
#include <QJsonObject>

QCoro::Task<Result<HttpResponse>> OfflineService::send(HttpRequest request, CancelToken) {
    HttpResponse response;
    response.status = 200;
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    QJsonObject body;
    if (request.url.path().endsWith(QStringLiteral("/account"))) {
        if (!accountError.isEmpty()) {
            response.status = 500;
            body.insert(QStringLiteral("error"), accountError);
        } else {
            body.insert(QStringLiteral("email"), QStringLiteral("ada@example.com"));
        }
    }
    response.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    co_return response;
}
