/*
 * Decodes service reply bodies: text, failure and account read one string member of a top-level
 * JSON object, settings hands the body to SettingsSynced::fromJson, and every failure becomes the
 * same decoding error.
 */
#include "ReplyDecoder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

Error unreadable() {
    return Error::decoding(QStringLiteral("The service's reply could not be read."));
}

Result<QString> textMember(const QByteArray& body, const QString& name) {
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // Invalid JSON, or a top-level array or scalar, is unreadable.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        return unreadable();
    }
    const QJsonValue value = document.object().value(name);
    // A missing member, null or number is unreadable too; an empty string is accepted.
    if (!value.isString()) {
        return unreadable();
    }
    return value.toString();
}

}  // namespace

Result<QString> ReplyDecoder::text(const QByteArray& body) {
    return textMember(body, QStringLiteral("text"));
}

Result<QString> ReplyDecoder::failure(const QByteArray& body) {
    return textMember(body, QStringLiteral("error"));
}

Result<AccountRecord> ReplyDecoder::account(const QByteArray& body) {
    Result<QString> email = textMember(body, QStringLiteral("email"));
    if (!email) {
        // The decoding error passes on unchanged.
        return email.error();
    }
    return AccountRecord{std::move(email).value()};
}

Result<SettingsSynced> ReplyDecoder::settings(const QByteArray& body) {
    std::optional<SettingsSynced> record = SettingsSynced::fromJson(body);
    if (!record) {
        return unreadable();
    }
    return std::move(*record);
}
