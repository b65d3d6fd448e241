#pragma once

#include <QObject>
#include <QString>

class AuthSession;
class AccountStore;

// Read-only views of the signed-in user for the sidebar chip, the avatar and the account
// page; every text is empty when nobody is signed in.
class Profile : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(QString firstName READ firstName NOTIFY changed)
    Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString initial READ initial NOTIFY changed)

public:
    Profile(AuthSession& auth, AccountStore& store, QObject* parent = nullptr);

    /// First and last name, each when present, joined by a space.
    QString name() const;
    /// The account record's e-mail when loaded, else the user's primary address.
    QString email() const;
    QString firstName() const;
    /// The picture's address, only when the user has one.
    QString imageUrl() const;
    /// The name, else the e-mail, else "Your account".
    QString displayName() const;
    /// The first character of the name, else of the e-mail, else "?", upper-cased.
    QString initial() const;

signals:
    void changed();

private:
    AuthSession& m_auth;
    AccountStore& m_store;
};
