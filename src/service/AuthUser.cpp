/*
 * Copies a user object's members into AuthUser; a missing or mistyped member leaves an empty
 * string or false, and the primary email is found by matching primary_email_address_id against
 * each entry of email_addresses.
 */
#include "AuthUser.h"

#include <QJsonArray>

AuthUser AuthUser::fromJson(const QJsonObject& user) {
    AuthUser result;
    result.id = user.value(QStringLiteral("id")).toString();
    result.firstName = user.value(QStringLiteral("first_name")).toString();
    result.lastName = user.value(QStringLiteral("last_name")).toString();
    result.hasImage = user.value(QStringLiteral("has_image")).toBool();
    result.imageUrl = user.value(QStringLiteral("image_url")).toString();
    const QString primaryId = user.value(QStringLiteral("primary_email_address_id")).toString();
    for (const QJsonValue& address : user.value(QStringLiteral("email_addresses")).toArray()) {
        const QJsonObject object = address.toObject();
        // With no primary id nothing matches and primaryEmail stays empty; if several entries
        // share the id, the last one wins.
        if (!primaryId.isEmpty() && object.value(QStringLiteral("id")).toString() == primaryId) {
            result.primaryEmail = object.value(QStringLiteral("email_address")).toString();
        }
    }
    return result;
}
