#pragma once

#include <QObject>

class OfflineSession;

// The sign-in form's model for the offline views: any address signs in; an address that
// starts with "code" asks for an e-mailed code first (any code will do), one that starts with
// "fail" shows an error.
class OfflineSignIn : public QObject {
    Q_OBJECT
    Q_PROPERTY(int mode READ mode WRITE setMode NOTIFY changed)
    Q_PROPERTY(int step READ step NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

public:
    explicit OfflineSignIn(OfflineSession& session, QObject* parent = nullptr)
        : QObject(parent), m_session(session) {}

    int mode() const { return m_mode; }
    void setMode(int mode);
    int step() const { return m_step; }
    bool busy() const { return false; }
    QString errorText() const { return m_errorText; }

    Q_INVOKABLE void submitCredentials(const QString& email, const QString& password = {},
                                       const QString& firstName = {}, const QString& lastName = {});
    Q_INVOKABLE void submitCode(const QString& code);
    Q_INVOKABLE void resendCode() {}

signals:
    void changed();

private:
    void signIn();

    OfflineSession& m_session;
    int m_mode = 0;
    int m_step = 0;
    QString m_errorText;
};
