#include "AccountSession.h"

#include "auth/AuthClient.h"
#include "service/AccountStore.h"

void AccountSession::configure(const QString& publishableKey, const QString& bundleIdentifier) {
    // The keyring entry is named after the application, as its other stored data is.
    m_auth.configure(publishableKey, bundleIdentifier);
    m_auth.load();
}

QCoro::Task<> AccountSession::start() {
    co_await m_store.start();
}

QCoro::Task<> AccountSession::refresh() {
    co_await m_store.refresh();
}

bool AccountSession::isSignedIn() const {
    return m_auth.hasCurrentUser();
}
