#pragma once

#include <QByteArray>
#include <optional>

// The unpadded base64url of JSON Web Tokens and keys.
class Base64Url {
public:
    static QByteArray encode(const QByteArray& bytes) {
        return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    }
    /// None when the text is not base64url.
    static std::optional<QByteArray> decode(const QByteArray& text) {
        auto decoded = QByteArray::fromBase64Encoding(
            text, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            return std::nullopt;
        }
        return *decoded;
    }
};
