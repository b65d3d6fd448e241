/*
 * Tests AccountPageModel against an AccountStore that FakeSettingsService answers, with
 * SimDesktop's virtual clock deciding when each answer arrives. Each test builds a fresh Fixture.
 * Its members are built in declaration order: the clock first, then the service, backend, store
 * and profile, and last the page that reads the store and profile. A test first sets the fake's
 * status or user. It then calls into the page (appeared, tryAgain, requestSignOut, signOut) and
 * moves the clock with advance so the pending answer lands. Only then does it read the page's
 * flags and texts.
 */
#include <QSignalSpy>
#include <QTest>

#include "FakeAuthSession.h"
#include "FakeSettingsService.h"
#include "platform/sim/SimDesktop.h"
#include "service/AccountStore.h"
#include "service/Backend.h"
#include "window/models/Profile.h"
#include "window/pages/AccountPageModel.h"

namespace {

// Signed in as "ada" against the in-memory service; every answer takes one virtual second.
struct Fixture {
    // Declared first because the service and the store take its clock and bundle, and members are
    // built in the order they are declared.
    SimDesktop desktop;
    FakeAuthSession auth{FakeAuthSession::user(QStringLiteral("ada"))};
    FakeSettingsService service{desktop.clock};
    Backend backend{service, auth, desktop.bundle, QStringLiteral("6.1.0")};
    AccountStore store{backend, auth, desktop.clock, desktop.bundle};
    Profile profile{auth, store};
    // Built last: it needs both the store and the profile to exist already.
    AccountPageModel page{store, profile};

    // With a latency of one, each request stays pending until desktop.advance(1), which is what
    // lets tests see the loading state between a call and its answer.
    Fixture() { service.latency = 1; }
};

// Starts from the fake's stock user so its other fields are filled in, then overrides only the
// three fields that the title and detail are derived from.
AuthUser named(const QString& first, const QString& last, const QString& email) {
    AuthUser user = FakeAuthSession::user(QStringLiteral("u"));
    user.firstName = first;
    user.lastName = last;
    user.primaryEmail = email;
    return user;
}

}  // namespace

class TestAccountPageModel : public QObject {
    Q_OBJECT

private slots:
    // Rows trace the fallback. A full name gives "Ada Lovelace" with the e-mail as detail. A first
    // name alone gives "Ada". An e-mail alone becomes the title with an empty detail rather than
    // repeating it. With neither, the fixed "Signed in" is shown.
    void titleFallsBackFromNameToEmail_data() {
        QTest::addColumn<AuthUser>("user");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::newRow("name and e-mail")
            << named("Ada", "Lovelace", "ada@example.com") << "Ada Lovelace"
            << "ada@example.com";
        QTest::newRow("first name only") << named("Ada", "", "") << "Ada"
                                         << "";
        QTest::newRow("e-mail only") << named("", "", "ada@example.com") << "ada@example.com"
                                     << "";
        QTest::newRow("neither") << named("", "", "") << "Signed in"
                                 << "";
    }

    void titleFallsBackFromNameToEmail() {
        QFETCH(AuthUser, user);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        Fixture f;
        // The spy is attached before setUser, so exactly one identityChanged per user change is
        // counted; no load or clock step is needed for the title to follow the session.
        QSignalSpy identity(&f.page, &AccountPageModel::identityChanged);
        f.auth.setUser(user);
        QCOMPARE(identity.size(), 1);
        QCOMPARE(f.page.title(), title);
        QCOMPARE(f.page.detail(), detail);
    }

    // Loading pulses until the record arrives; a failed first load swaps it for the error,
    // and trying again clears the error.
    void firstLoadShowsLoadingThenErrorThenRecovers() {
        Fixture f;
        QVERIFY(f.page.showsLoading());  // nothing loaded, nothing failed
        // Set before appeared so that the very first request fails.
        f.service.accountStatus = 500;
        f.page.appeared();
        QVERIFY(f.page.showsLoading());
        QVERIFY(!f.page.showsError());
        f.desktop.advance(1);
        QVERIFY(!f.page.showsLoading());
        QVERIFY(f.page.showsError());
        QCOMPARE(f.page.errorText(), QStringLiteral("Service unavailable"));

        f.service.accountStatus = 200;
        QSignalSpy states(&f.page, &AccountPageModel::statesChanged);
        f.page.tryAgain();
        QVERIFY(f.page.showsLoading());  // a load runs again
        // The earlier error stays shown while the retry is pending; only the successful answer
        // below clears it.
        QVERIFY(f.page.showsError());
        f.desktop.advance(1);
        QVERIFY(!states.isEmpty());
        QVERIFY(!f.page.showsLoading());
        QVERIFY(!f.page.showsError());
        QCOMPARE(f.page.title(), QStringLiteral("ada@example.com"));
    }

    // A successful first load followed by a failing retry: the error shows, but the already known
    // title is not replaced by loading or by the fallback.
    void laterFailureKeepsTheKnownIdentity() {
        Fixture f;
        f.page.appeared();
        f.desktop.advance(1);
        f.service.accountStatus = 500;
        f.page.tryAgain();
        f.desktop.advance(1);
        QVERIFY(f.page.showsError());
        QVERIFY(!f.page.showsLoading());
        QCOMPARE(f.page.title(), QStringLiteral("ada@example.com"));
    }

    void signOutOnlyAfterConfirming() {
        Fixture f;
        f.page.appeared();
        f.desktop.advance(1);
        QSignalSpy confirm(&f.page, &AccountPageModel::confirmSignOutChanged);

        // signOut is ignored unless requestSignOut opened the confirmation first.
        f.page.signOut();  // no dialog showing: nothing happens
        f.page.requestSignOut();
        QVERIFY(f.page.confirmSignOut());
        f.page.cancelSignOut();
        QVERIFY(!f.page.confirmSignOut());
        QCOMPARE(f.auth.signOutCalls, 0);
        QVERIFY(f.store.hasAccount());

        f.page.requestSignOut();
        f.page.signOut();
        f.desktop.advance(1);
        QVERIFY(!f.page.confirmSignOut());
        // Four changes: request (shown), cancel (hidden), request (shown), and the confirmed
        // sign-out closing it; the ignored first signOut emits nothing.
        QCOMPARE(confirm.size(), 4);
        QCOMPARE(f.auth.signOutCalls, 1);
        QVERIFY(!f.store.hasAccount());
        // With the account gone from the store, the title falls back to the fixed text.
        QCOMPARE(f.page.title(), QStringLiteral("Signed in"));
    }
};

// Only the model is exercised, so no GUI application is created.
QTEST_GUILESS_MAIN(TestAccountPageModel)
#include "tst_accountpagemodel.moc"
