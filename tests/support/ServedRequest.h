#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <optional>

// One request as it reached the test server, byte for byte.
struct ServedRequest {
    QByteArray method;
    /// The request target: the path and, after "?", the raw query.
    QByteArray target;
    QByteArray path;
    /// The raw query, none when the target has no "?".
    std::optional<QByteArray> query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    /// The first header of that name (case-insensitive), none when absent.
    std::optional<QByteArray> header(const QByteArray& name) const {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) {
                return value;
            }
        }
        return std::nullopt;
    }
};
