/*
 * Builds JSON answers: json serialises an object compactly under the given status, and error wraps
 * a message as the single field "error".
 */
#include "http/ApiResponse.h"

#include <QJsonDocument>

ApiResponse ApiResponse::json(const QJsonObject& object, int status) {
    ApiResponse response;
    response.status = status;
    response.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return response;
}

ApiResponse ApiResponse::error(int status, const QString& message) {
    return json({{QStringLiteral("error"), message}}, status);
}
