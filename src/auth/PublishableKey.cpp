/*
 * Checks a publishable key and derives the Frontend API base URL from it. The key needs a pk_test_
 * or pk_live_ prefix. The rest is base64 for a host name ending in '$'. The host becomes an https
 * URL, or an http one for a loopback host. Each failure returns an invalidKey error that says what
 * is wrong.
 */
#include "PublishableKey.h"

#include <QHostAddress>
#include <QRegularExpression>

#include "AuthError.h"

namespace {

Error invalid(const QString& reason) {
    return AuthError::make(
        AuthError::invalidKey,
        QStringLiteral("The Clerk publishable key is not valid: %1.").arg(reason));
}

// Matches the name localhost or a loopback IP literal; any other host name is not an address, so
// QHostAddress reports it as not loopback.
bool isLoopback(const QString& host) {
    return host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 ||
           QHostAddress(host).isLoopback();
}

}  // namespace

Result<PublishableKey> PublishableKey::parse(const QString& key) {
    if (key.isEmpty()) {
        return AuthError::make(AuthError::invalidKey,
                               QStringLiteral("No Clerk publishable key is configured."));
    }
    PublishableKey parsed;
    // Both prefixes are 8 characters long, so mid(8) below strips either one.
    if (key.startsWith(QStringLiteral("pk_live_"))) {
        parsed.m_production = true;
    } else if (!key.startsWith(QStringLiteral("pk_test_"))) {
        return invalid(QStringLiteral("it must start with pk_test_ or pk_live_"));
    }
    // Keys are written without the base64 padding; strict decoding wants it back.
    QByteArray encoded = key.mid(8).toLatin1();
    static const QRegularExpression alphabet(QStringLiteral("^[A-Za-z0-9+/]+={0,2}$"));
    // Padding is allowed only at the end. A length of 1 mod 4 can never be valid base64, since a
    // single leftover character holds only 6 bits.
    if (!alphabet.match(key.mid(8)).hasMatch() || encoded.size() % 4 == 1) {
        return invalid(QStringLiteral("its text after the prefix is not base64"));
    }
    // Restores the padding: 10 characters get (4 - 2) % 4 = 2 '=' signs, and 12 get none.
    encoded.append(QByteArray((4 - encoded.size() % 4) % 4, '='));
    const auto decoded =
        QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    // A decoding failure gives empty text, which the next check rejects.
    const QString text = decoded ? QString::fromUtf8(*decoded) : QString();
    // The text must hold exactly one '$', at the end; "H$" gives the address "H".
    if (!text.endsWith(QLatin1Char('$')) || text.count(QLatin1Char('$')) != 1) {
        return invalid(QStringLiteral("it names no Frontend API address"));
    }
    parsed.m_frontendApi = text.chopped(1);

    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setAuthority(parsed.m_frontendApi, QUrl::StrictMode);
    // These characters would let the text carry a path, query, fragment, user info or spaces
    // instead of a bare host.
    static const QRegularExpression forbidden(QStringLiteral("[/?#@\\s]"));
    if (parsed.m_frontendApi.contains(forbidden) || !url.isValid() || url.host().isEmpty()) {
        return invalid(QStringLiteral("its Frontend API address is not a host name"));
    }
    if (isLoopback(url.host())) {
        // The reference service and the tests run a Frontend API on this machine.
        url.setScheme(QStringLiteral("http"));
    } else if (!url.host().contains(QLatin1Char('.'))) {
        // Any host other than a loopback one must contain a dot, so single-label names are
        // rejected.
        return invalid(QStringLiteral("its Frontend API address is not a host name"));
    }
    parsed.m_baseUrl = url;
    return parsed;
}
