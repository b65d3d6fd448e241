/*
 * Moves the form through the credentials, code and done steps without checking anything. Reaching
 * done signs the shared OfflineSession in as the sample user.
 */
#include "OfflineSignIn.h"

#include "OfflineSession.h"
#include "auth/SignInFlow.h"

void OfflineSignIn::setMode(int mode) {
    m_mode = mode;
    m_step = int(SignInFlow::Step::Credentials);
    m_errorText.clear();
    emit changed();
}

void OfflineSignIn::submitCredentials(const QString& email, const QString&, const QString&,
                                      const QString&) {
    m_errorText.clear();
    // A "fail" prefix wins over everything else. In password mode, a plain address signs in at
    // once; any other mode always asks for a code first.
    if (email.startsWith(QStringLiteral("fail"))) {
        m_errorText = QStringLiteral("Couldn't find your account.");
    } else if (email.startsWith(QStringLiteral("code")) ||
               m_mode != int(SignInFlow::Mode::Password)) {
        m_step = int(SignInFlow::Step::Code);
    } else {
        signIn();
        return;
    }
    emit changed();
}

void OfflineSignIn::submitCode(const QString&) {
    signIn();
}

void OfflineSignIn::signIn() {
    // The step is set and announced before the session switches user.
    m_step = int(SignInFlow::Step::Done);
    emit changed();
    m_session.setUser(OfflineSession::sampleUser());
}
