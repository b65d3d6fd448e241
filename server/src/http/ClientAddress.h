#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>

// The address of the client behind a request. X-Forwarded-For is believed only when the peer
// is one of the configured proxies, and then only up to the first hop that is not a proxy:
// anything further left was written by the client itself.
class ClientAddress {
public:
    static QHostAddress of(const QHostAddress& peer, const QByteArray& forwardedFor,
                           const QList<QHostAddress>& trustedProxies);
};
