#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

// One HTTP answer.
struct ApiResponse {
    int status = 200;
    QByteArray contentType = "application/json";
    /// Headers besides Content-Type and Content-Length.
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    /// Whom the request was for, for the log line; empty when nobody was identified.
    QString user;

    /// The compact JSON of an object.
    static ApiResponse json(const QJsonObject& object, int status = 200);
    /// {"error": message}: the message reaches the user as it stands.
    static ApiResponse error(int status, const QString& message);
};

// Delivers the answer to a request; callable once, from any thread.
using Answer = std::function<void(ApiResponse)>;
