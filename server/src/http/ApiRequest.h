#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>
#include <optional>

#include "identity/VerifiedToken.h"

// One HTTP request as the handlers see it, copied out of the HTTP stack so that it can travel
// to a worker thread.
struct ApiRequest {
    QByteArray method;
    /// The decoded path ("/settings", "/v1/client/sign_ins").
    QString path;
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QHostAddress peer;
    /// The session token, verified when the head arrived; none when the request needs none.
    std::optional<VerifiedToken> token;

    /// The first header of that name (case-insensitive); empty when absent.
    QByteArray header(const QByteArray& name) const {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) {
                return value;
            }
        }
        return {};
    }
    /// True when a header of that name is present, even empty.
    bool hasHeader(const QByteArray& name) const {
        for (const auto& header : headers) {
            if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
                return true;
            }
        }
        return false;
    }
};
