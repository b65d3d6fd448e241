#pragma once

#include <QString>
#include <QUrl>

#include "service/Result.h"

// A Clerk publishable key ("pk_test_" or "pk_live_" and the base64 of "<frontend host>$") and
// the Frontend API address it names.
class PublishableKey {
public:
    /// Reads a key; a malformed one gives a readable error.
    static Result<PublishableKey> parse(const QString& key);

    /// True for a "pk_live_" key.
    bool isProduction() const { return m_production; }
    /// "https://<host>"; a loopback host is reached as "http://<host>:<port>" without TLS.
    QUrl baseUrl() const { return m_baseUrl; }

private:
    bool m_production = false;
    QString m_frontendApi;
    QUrl m_baseUrl;
};
