#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

// The signed-in user as the views show it.
struct AuthUser {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString firstName MEMBER firstName)
    Q_PROPERTY(QString lastName MEMBER lastName)
    Q_PROPERTY(bool hasImage MEMBER hasImage)
    Q_PROPERTY(QString imageUrl MEMBER imageUrl)
    Q_PROPERTY(QString primaryEmail MEMBER primaryEmail)

public:
    QString id;
    QString firstName;
    QString lastName;
    bool hasImage = false;
    QString imageUrl;
    QString primaryEmail;

    bool operator==(const AuthUser&) const = default;

    /// Reads a Frontend API user object.
    static AuthUser fromJson(const QJsonObject& user);
};

Q_DECLARE_METATYPE(AuthUser)
