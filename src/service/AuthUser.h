#pragma once

#include <QString>

// The signed-in user as the authentication client reports it.
struct AuthUser {
    QString id;
    QString firstName;
    QString lastName;
    bool hasImage = false;
    QString imageUrl;
    QString primaryEmail;

    bool operator==(const AuthUser&) const = default;
};
