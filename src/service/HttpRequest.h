#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>
#include <optional>

// One HTTP request as the transport sends it.
struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    /// Sent as an upload when present, even when empty.
    std::optional<QByteArray> body;
    /// Seconds without progress before the request fails with a time-out.
    double timeout = 60;
    /// Larger replies fail with a decoding error instead of being read whole.
    qint64 maxResponseBytes = 1 << 20;

    /// Sets a header, replacing any of the same name.
    void setHeader(const QByteArray& name, const QByteArray& value);
};
