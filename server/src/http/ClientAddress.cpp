/*
 * Resolves the client's address by walking X-Forwarded-For from the right while each hop is a
 * trusted proxy.
 */
#include "http/ClientAddress.h"

namespace {

bool isProxy(const QHostAddress& address, const QList<QHostAddress>& proxies) {
    return std::any_of(proxies.cbegin(), proxies.cend(), [&](const QHostAddress& proxy) {
        return proxy.isEqual(address, QHostAddress::TolerantConversion);
    });
}

}  // namespace

QHostAddress ClientAddress::of(const QHostAddress& peer, const QByteArray& forwardedFor,
                               const QList<QHostAddress>& trustedProxies) {
    if (forwardedFor.isEmpty() || !isProxy(peer, trustedProxies)) {
        return peer;
    }
    QHostAddress client = peer;
    const QList<QByteArray> hops = forwardedFor.split(',');
    // For hops "A, P" where only P is a proxy, the walk takes P, goes on, takes A and stops there,
    // returning A.
    for (auto hop = hops.crbegin(); hop != hops.crend(); ++hop) {
        const QHostAddress address(QString::fromLatin1(hop->trimmed()));
        // An unparsable hop ends the walk, keeping the last address accepted.
        if (address.isNull()) {
            break;
        }
        client = address;
        if (!isProxy(address, trustedProxies)) {
            break;
        }
    }
    return client;
}
