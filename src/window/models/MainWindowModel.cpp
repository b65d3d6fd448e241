/*
 * Derives the window's gate from the auth session (loading until it has loaded, then signed in or
 * out). When the signed-in user's id changes, it sends navigation back to home, announces a new
 * user and refreshes the account and the settings sync. The constructor records the current id, so
 * only later changes count. loadedChanged reaches update(); userChanged reaches userChanged(),
 * which also calls update(). The brand panel's texts are static and need no instance.
 */
#include "MainWindowModel.h"

#include <QVariantMap>

#include "MainNavigation.h"
#include "platform/DesktopWording.h"
#include "service/AccountPort.h"
#include "service/AuthSession.h"
#include "service/SettingsSyncPort.h"

namespace {

// The signed-in user's id, or none when nobody is signed in; comparing these ids is how
// userChanged() tells a new user from an update of the same one.
std::optional<QString> userId(const AuthSession& auth) {
    if (const auto user = auth.currentUser()) {
        return user->id;
    }
    return std::nullopt;
}

}  // namespace

MainWindowModel::MainWindowModel(AuthSession& auth, MainNavigation& navigation,
                                 AccountPort& account, SettingsSyncPort& sync, QObject* parent)
    : QObject(parent),
      m_auth(auth),
      m_navigation(navigation),
      m_account(account),
      m_sync(sync),
      m_userId(userId(auth)) {
    // Sets the gate from the session's current state before any signal can arrive.
    update();
    connect(&auth, &AuthSession::loadedChanged, this, &MainWindowModel::update);
    connect(&auth, &AuthSession::userChanged, this, &MainWindowModel::userChanged);
}

void MainWindowModel::signInScreenAppeared() {
    emit signInScreenShown();
}

void MainWindowModel::update() {
    Gate gate = Gate::Loading;
    if (m_auth.isLoaded()) {
        gate = m_auth.currentUser() ? Gate::SignedIn : Gate::SignedOut;
    }
    // Emitting only on a real change keeps repeated loadedChanged or same-user signals from
    // re-notifying the views.
    if (gate == m_gate) {
        return;
    }
    m_gate = gate;
    emit gateChanged();
}

void MainWindowModel::userChanged() {
    const std::optional<QString> id = userId(m_auth);
    const bool changed = id != m_userId;
    m_userId = id;
    if (changed && id) {
        // Before the gate opens, so the sections appear on the landing page.
        m_navigation.jump(MainSection::home);
    }
    update();
    // A sign-out also counts as a change: there is no jump and no userAppeared, but the account
    // and the sync are still refreshed.
    if (!changed) {
        return;
    }
    if (id) {
        emit userAppeared();
    }
    m_account.refresh();
    m_sync.sync();
}

QString MainWindowModel::welcome() {
    return QStringLiteral("Welcome to Voxlin");
}

QString MainWindowModel::tagline() {
    return QStringLiteral(
        "Talk in any app. Voxlin types it out for you, tidied up and ready to send.");
}

QVariantList MainWindowModel::features() {
    struct Row {
        double place;
        const char* icon;
        const char* title;
        const char* detail;
    };
    static const Row rows[] = {
        {2.0, "mic.fill", "Hold ⌥ Option and speak", "Works wherever you can type."},
        {2.6, "wand.and.stars", "Reads like you wrote it",
         "Filler words gone, corrections applied."},
        {3.2, "text.cursor", "Polish what you typed", "Select your text and hold ⌃ Control."},
        {3.8, "sparkles", "Prompts for AI",
         "Add ⇧ Shift to ⌥ Option or ⌃ Control for a clear prompt."},
    };
    QVariantList list;
    for (const Row& row : rows) {
        list << QVariantMap{
            {QStringLiteral("place"), row.place},
            {QStringLiteral("icon"), QString::fromLatin1(row.icon)},
            {QStringLiteral("title"), DesktopWording::adapt(QString::fromUtf8(row.title))},
            {QStringLiteral("detail"), DesktopWording::adapt(QString::fromUtf8(row.detail))}};
    }
    return list;
}
