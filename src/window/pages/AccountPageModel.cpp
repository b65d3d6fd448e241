/*
 * Adapts the shared account store and the profile to the account page. Identity texts follow the
 * profile, the loading and error states follow the store, and sign-out takes two steps: a request,
 * then a confirmation.
 */
#include "AccountPageModel.h"

#include "service/AccountStore.h"
#include "window/models/Profile.h"

AccountPageModel::AccountPageModel(AccountStore& store, Profile& profile, QObject* parent)
    : QObject(parent), m_store(store), m_profile(profile) {
    connect(&profile, &Profile::changed, this, &AccountPageModel::identityChanged);
    // Any of these three store signals can shift all three state properties at once, so each one
    // re-announces statesChanged.
    for (auto signal : {&AccountStore::accountChanged, &AccountStore::errorChanged,
                        &AccountStore::isLoadingChanged}) {
        connect(&store, signal, this, &AccountPageModel::statesChanged);
    }
}

QString AccountPageModel::title() const {
    for (const QString& text : {m_profile.name(), m_profile.email()}) {
        if (!text.isEmpty()) {
            return text;
        }
    }
    return QStringLiteral("Signed in");
}

QString AccountPageModel::detail() const {
    return m_profile.name().isEmpty() ? QString() : m_profile.email();
}

bool AccountPageModel::showsError() const {
    return m_store.hasError();
}

QString AccountPageModel::errorText() const {
    return m_store.errorText();
}

bool AccountPageModel::showsLoading() const {
    // Example: with no account, no load running and an error present, this gives false and only
    // the error shows. With no account, no load and no error, it still gives true, since a load is
    // taken to be pending.
    return !m_store.hasAccount() && (m_store.isLoading() || !m_store.hasError());
}

void AccountPageModel::appeared() {
    // The load lands in the shared store, which other views read too, so it is left to
    // finish when the page goes away.
    m_store.refresh();
}

void AccountPageModel::tryAgain() {
    m_store.refresh();
}

void AccountPageModel::requestSignOut() {
    setConfirmSignOut(true);
}

void AccountPageModel::signOut() {
    // Ignored unless requestSignOut set the flag first, so a stray call cannot sign out without
    // the confirmation. The flag is cleared before the store is asked.
    if (!m_confirmSignOut) {
        return;
    }
    setConfirmSignOut(false);
    m_store.signOut();
}

void AccountPageModel::cancelSignOut() {
    setConfirmSignOut(false);
}

void AccountPageModel::setConfirmSignOut(bool confirm) {
    // Signals only on a real change, so repeated cancels stay silent.
    if (confirm == m_confirmSignOut) {
        return;
    }
    m_confirmSignOut = confirm;
    emit confirmSignOutChanged();
}
