/*
 * Drives the sign-in view's mode, step, busy flag and error text from AuthClient calls. Each
 * submit goes through run(), which sets busy before awaiting, so a second submit made meanwhile is
 * ignored; run() then maps the outcome to an error or to the next step. The step also follows the
 * client's current user, jumping to Done on sign-in and back to Credentials on sign-out.
 */
#include "SignInFlow.h"

SignInFlow::SignInFlow(AuthClient& client, QObject* parent) : QObject(parent), m_client(&client) {
    m_step = client.hasCurrentUser() ? Step::Done : Step::Credentials;
    // Losing the user resets the view only when it was showing Done; a flow waiting for a code
    // keeps its step.
    connect(&client, &AuthClient::currentUserChanged, this, [this] {
        if (m_client->hasCurrentUser()) {
            setStep(Step::Done);
        } else if (m_step == Step::Done) {
            setStep(Step::Credentials);
        }
    });
}

void SignInFlow::setMode(Mode mode) {
    // Picking the mode already shown on the first step changes nothing, so the error stays.
    if (m_busy || (mode == m_mode && m_step == Step::Credentials)) {
        return;
    }
    if (mode != m_mode) {
        m_mode = mode;
        emit modeChanged();
    }
    setErrorText({});
    if (m_step != Step::Done) {
        setStep(Step::Credentials);
    }
}

void SignInFlow::submitCredentials(const QString& email, const QString& password,
                                   const QString& firstName, const QString& lastName) {
    if (m_busy || !m_client) {
        return;
    }
    switch (m_mode) {
        case Mode::Password:
            run(m_client->signInWithPassword(email, password));
            break;
        case Mode::EmailCode:
            run(m_client->signInWithEmailCode(email));
            break;
        case Mode::SignUp:
            run(m_client->signUp(email, password, firstName, lastName));
            break;
    }
}

void SignInFlow::submitCode(const QString& code) {
    if (!m_busy && m_client) {
        run(m_client->submitCode(code));
    }
}

void SignInFlow::resendCode() {
    if (!m_busy && m_client) {
        resend();
    }
}

QCoro::Task<> SignInFlow::run(QCoro::Task<Result<AuthClient::Step>> operation) {
    QPointer<SignInFlow> self(this);
    setBusy(true);
    setErrorText({});
    const auto result = co_await operation;
    // The flow may have been destroyed while the request ran; then no member is touched.
    if (!self) {
        co_return;
    }
    setBusy(false);
    if (!result) {
        // A cancellation (cancelled domain, code 1) ends quietly with no error shown.
        if (!result.error().is(Error::cancelledDomain, 1)) {
            setErrorText(result.error().description);
        }
    } else if (*result == AuthClient::Step::codeSent) {
        setStep(Step::Code);
    } else {
        setStep(Step::Done);
    }
}

QCoro::Task<> SignInFlow::resend() {
    QPointer<SignInFlow> self(this);
    setBusy(true);
    setErrorText({});
    const auto result = co_await m_client->resendCode();
    if (!self) {
        co_return;
    }
    setBusy(false);
    if (!result) {
        setErrorText(result.error().description);
    }
}

void SignInFlow::setStep(Step step) {
    if (step != m_step) {
        m_step = step;
        emit stepChanged();
    }
}

void SignInFlow::setBusy(bool busy) {
    if (busy != m_busy) {
        m_busy = busy;
        emit busyChanged();
    }
}

void SignInFlow::setErrorText(const QString& text) {
    if (text != m_errorText) {
        m_errorText = text;
        emit errorTextChanged();
    }
}
