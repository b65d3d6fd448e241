#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// One HTTP reply: its status (0 when the reply was not HTTP), headers and body.
struct HttpResponse {
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    /// The first header of that name (case-insensitive), empty when absent.
    QByteArray header(const QByteArray& name) const;
};
