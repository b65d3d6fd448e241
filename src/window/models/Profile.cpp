/*
 * Reads the user from the auth session and the account store on every call and caches nothing. A
 * single changed signal, raised by either source, therefore refreshes all of its texts.
 */
#include "Profile.h"

#include <QStringList>

#include "service/AccountStore.h"
#include "service/AuthSession.h"

Profile::Profile(AuthSession& auth, AccountStore& store, QObject* parent)
    : QObject(parent), m_auth(auth), m_store(store) {
    connect(&auth, &AuthSession::userChanged, this, &Profile::changed);
    connect(&store, &AccountStore::accountChanged, this, &Profile::changed);
}

QString Profile::name() const {
    const auto user = m_auth.currentUser();
    if (!user) {
        return {};
    }
    QStringList parts;
    // Empty parts are skipped, so with only a first name there is no trailing space, and with
    // neither name the result is empty.
    for (const QString& part : {user->firstName, user->lastName}) {
        if (!part.isEmpty()) {
            parts << part;
        }
    }
    return parts.join(QLatin1Char(' '));
}

QString Profile::email() const {
    // The store's address wins once an account record is loaded; otherwise it falls back to the
    // session's user.
    if (m_store.hasAccount()) {
        return m_store.email();
    }
    const auto user = m_auth.currentUser();
    return user ? user->primaryEmail : QString();
}

QString Profile::firstName() const {
    const auto user = m_auth.currentUser();
    return user ? user->firstName : QString();
}

QString Profile::imageUrl() const {
    const auto user = m_auth.currentUser();
    return user && user->hasImage ? user->imageUrl : QString();
}

QString Profile::displayName() const {
    for (const QString& text : {name(), email()}) {
        if (!text.isEmpty()) {
            return text;
        }
    }
    return QStringLiteral("Your account");
}

QString Profile::initial() const {
    for (const QString& text : {name(), email()}) {
        if (!text.isEmpty()) {
            return text.left(1).toUpper();
        }
    }
    return QStringLiteral("?");
}
