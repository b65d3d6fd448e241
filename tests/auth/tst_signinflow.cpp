/*
 * Tests of SignInFlow on an AuthFixture whose fake server knows one user. They cover password
 * followed by a device code when device trust is on, error text after wrong input, mode switches,
 * sign-up, and a sign-out made outside the flow. Each submission starts a task and sets busy.
 * settled() pumps the event loop until busy clears, so each check after a submission sees the
 * server's answer.
 */
#include <QSignalSpy>
#include <QTest>

#include "AuthFixture.h"
#include "auth/SignInFlow.h"

class SignInFlowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthFixture> f;
    // Created after the fixture in init() and reset before it in cleanup(), because the flow is
    // given f->client.
    std::unique_ptr<SignInFlow> flow;

    // Submissions run as tasks; the flow is idle again once the server answered.
    bool settled() {
        // qWaitFor processes events for up to 10000 ms and returns false on timeout, which fails
        // the calling QVERIFY.
        return QTest::qWaitFor([&] { return !flow->busy(); }, 10000);
    }

private slots:
    void init() {
        f = std::make_unique<AuthFixture>();
        f->server.addUser(AuthFixture::email, AuthFixture::password);
        flow = std::make_unique<SignInFlow>(f->client);
    }
    void cleanup() {
        flow.reset();
        f.reset();
    }

    void passwordThenDeviceCode() {
        f->server.deviceTrust = true;
        QCOMPARE(flow->step(), SignInFlow::Step::Credentials);
        flow->submitCredentials(AuthFixture::email, AuthFixture::password);
        QVERIFY(flow->busy());
        // A submission while busy is dropped, so the server below sees exactly one sign-in
        // request.
        flow->submitCredentials(AuthFixture::email, "ignored while busy");
        QVERIFY(settled());
        QCOMPARE(flow->step(), SignInFlow::Step::Code);
        QCOMPARE(f->server.count("/client/sign_ins"), 1);

        flow->submitCode("000000");
        QVERIFY(settled());
        // A wrong code keeps the flow on the code step and sets the error text.
        QCOMPARE(flow->errorText(), "The code is incorrect. Check it and try again.");
        QCOMPARE(flow->step(), SignInFlow::Step::Code);

        flow->resendCode();
        QVERIFY(settled());
        // Resending the code clears the earlier error.
        QVERIFY(flow->errorText().isEmpty());
        flow->submitCode(FakeFapiServer::code);
        QVERIFY(settled());
        QCOMPARE(flow->step(), SignInFlow::Step::Done);
        QVERIFY(flow->errorText().isEmpty());
    }

    void errorStaysUntilTheModeChanges() {
        flow->submitCredentials(AuthFixture::email, "wrong");
        QVERIFY(settled());
        QCOMPARE(flow->step(), SignInFlow::Step::Credentials);
        QVERIFY(!flow->errorText().isEmpty());
        QSignalSpy mode(flow.get(), &SignInFlow::modeChanged);
        // A mode change emits modeChanged once and clears the error.
        flow->setMode(SignInFlow::Mode::EmailCode);
        QCOMPARE(mode.count(), 1);
        QVERIFY(flow->errorText().isEmpty());

        // In email-code mode only the address is submitted, and the flow goes straight to the code
        // step.
        flow->submitCredentials(AuthFixture::email);
        QVERIFY(settled());
        QCOMPARE(flow->step(), SignInFlow::Step::Code);
        // A mode change from the code step returns the flow to the credentials form.
        flow->setMode(SignInFlow::Mode::Password);  // back to the first form
        QCOMPARE(flow->step(), SignInFlow::Step::Credentials);
    }

    void signUpAndSignOut() {
        flow->setMode(SignInFlow::Mode::SignUp);
        flow->submitCredentials("grace@example.com", "hopper1906", "Grace", "Hopper");
        QVERIFY(settled());
        QCOMPARE(flow->step(), SignInFlow::Step::Code);
        flow->submitCode(FakeFapiServer::code);
        QVERIFY(settled());
        QCOMPARE(flow->step(), SignInFlow::Step::Done);
        QCOMPARE(f->client.currentUser()->firstName, "Grace");

        // Signing out elsewhere (the account page) brings the form back.
        QVERIFY(awaitTask(f->client.signOut()).ok());
        // The flow follows the client's sign-out without any call on the flow itself.
        QCOMPARE(flow->step(), SignInFlow::Step::Credentials);
    }
};

QTEST_GUILESS_MAIN(SignInFlowTest)
#include "tst_signinflow.moc"
