#pragma once

#include <QObject>
#include <QPointer>

#include "AuthClient.h"

// The state of the sign-in view: which form it shows, whether a request is under way and
// the last error, with the actions the view offers. Bound to an AuthClient.
class SignInFlow : public QObject {
    Q_OBJECT
    Q_PROPERTY(Mode mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(Step step READ step NOTIFY stepChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    /// How the user signs in: password, a code by e-mail, or a new account.
    enum class Mode { Password, EmailCode, SignUp };
    Q_ENUM(Mode)
    /// What the view asks for: the e-mail address (and password), the e-mailed code, nothing.
    enum class Step { Credentials, Code, Done };
    Q_ENUM(Step)

    explicit SignInFlow(AuthClient& client, QObject* parent = nullptr);

    Mode mode() const { return m_mode; }
    /// Switches the form; back to the first step, the error cleared. Ignored while busy.
    void setMode(Mode mode);
    Step step() const { return m_step; }
    bool busy() const { return m_busy; }
    QString errorText() const { return m_errorText; }

    /// Starts the chosen way in with the address (and the password and names where it uses
    /// them). Ignored while busy.
    Q_INVOKABLE void submitCredentials(const QString& email, const QString& password = {},
                                       const QString& firstName = {}, const QString& lastName = {});
    /// Checks the e-mailed code. Ignored while busy.
    Q_INVOKABLE void submitCode(const QString& code);
    /// E-mails the code again. Ignored while busy.
    Q_INVOKABLE void resendCode();

signals:
    void modeChanged();
    void stepChanged();
    void busyChanged();
    void errorTextChanged();

private:
    QCoro::Task<> run(QCoro::Task<Result<AuthClient::Step>> operation);
    QCoro::Task<> resend();
    void setStep(Step step);
    void setBusy(bool busy);
    void setErrorText(const QString& text);

    QPointer<AuthClient> m_client;
    Mode m_mode = Mode::Password;
    Step m_step = Step::Credentials;
    bool m_busy = false;
    QString m_errorText;
};
