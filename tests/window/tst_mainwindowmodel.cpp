/*
 * Tests the window model that turns the auth session's loading state and user into a sign-in gate.
 * When the user changes, it sends navigation home, emits userAppeared and asks the account store
 * to refresh and the settings to sync. init() gives each test a fresh FakeAuthSession and
 * MainNavigation. makeModel() builds the model over them and two counting ports, and each test
 * drives it by setting the fake session's user. The model lives inside the test function, so it is
 * destroyed before cleanup() deletes what it was given.
 */
#include <QSignalSpy>
#include <QTest>

#include "FakeAuthSession.h"
#include "platform/sim/SimClock.h"
#include "service/AccountPort.h"
#include "service/SettingsSyncPort.h"
#include "window/models/MainNavigation.h"
#include "window/models/MainWindowModel.h"

namespace {

// Counts what the window asks of the account store and the settings sync.
struct CountingAccount : AccountPort {
    // Setup is not exercised here.
    void configure(const QString&, const QString&) override {}
    // Finishes at once, so nothing waits on it.
    QCoro::Task<> start() override { co_return; }
    // Counts each refresh the model asks for; the coroutine completes immediately.
    QCoro::Task<> refresh() override {
        ++refreshes;
        co_return;
    }
    bool isSignedIn() const override { return false; }
    // Zeroed for each test by init().
    int refreshes = 0;
};

// Settings sync port that only counts sync() calls; start() does nothing.
struct CountingSync : SettingsSyncPort {
    void start() override {}
    QCoro::Task<> sync() override {
        ++syncs;
        co_return;
    }
    int syncs = 0;
};

}  // namespace

// The sign-in gate and what a change of user sets off.
class TestMainWindowModel : public QObject {
    Q_OBJECT

private:
    SimClock m_clock;
    // Raw pointers created in init() and deleted in cleanup(), one pair per test.
    FakeAuthSession* m_auth = nullptr;
    MainNavigation* m_navigation = nullptr;
    CountingAccount m_account;
    CountingSync m_sync;
    int m_appeared = 0;
    int m_screens = 0;

    // The model is given references, so the session, navigation and ports must outlive the
    // returned model.
    std::unique_ptr<MainWindowModel> makeModel() {
        auto model = std::make_unique<MainWindowModel>(*m_auth, *m_navigation, m_account, m_sync);
        // The two signals are counted into members that init() zeroes.
        connect(model.get(), &MainWindowModel::userAppeared, this, [this] { ++m_appeared; });
        connect(model.get(), &MainWindowModel::signInScreenShown, this, [this] { ++m_screens; });
        return model;
    }

private slots:
    void init() {
        m_auth = new FakeAuthSession;
        m_navigation = new MainNavigation(m_clock);
        // Assigning fresh ports zeroes the counters left by the previous test.
        m_account = {};
        m_sync = {};
        m_appeared = m_screens = 0;
    }

    void cleanup() {
        // The navigation is deleted before the session it was paired with.
        delete m_navigation;
        delete m_auth;
        // A handover cancelled on the way resumes on the next turn and ends there.
        m_clock.runPosted();
    }

    void gateFollowsLoadingAndTheUser() {
        // The session is not yet loaded when the model is built, so the gate starts at Loading.
        m_auth->setLoaded(false);
        auto model = makeModel();
        QSignalSpy gate(model.get(), &MainWindowModel::gateChanged);
        QCOMPARE(model->gate(), MainWindowModel::Gate::Loading);
        m_auth->setLoaded(true);
        // Each gate check follows its setter with no event-loop turn, so the model reacts during
        // the setter call.
        QCOMPARE(model->gate(), MainWindowModel::Gate::SignedOut);
        m_auth->setUser(FakeAuthSession::user(QStringLiteral("u1")));
        QCOMPARE(model->gate(), MainWindowModel::Gate::SignedIn);
        QVERIFY(model->signedIn());
        m_auth->setUser(std::nullopt);
        QCOMPARE(model->gate(), MainWindowModel::Gate::SignedOut);
        // Three changes: Loading to SignedOut, SignedOut to SignedIn, and SignedIn back to
        // SignedOut.
        QCOMPARE(gate.count(), 3);
    }

    void theFirstUserSeenIsNoChange() {
        // This user is already signed in before the model exists, so the model takes them as its
        // starting state.
        m_auth->setUser(FakeAuthSession::user(QStringLiteral("u1")));
        m_navigation->jump(MainSection::writing);
        auto model = makeModel();
        // The same user announced again (a renamed profile, say) changes nothing either.
        m_auth->setUser(FakeAuthSession::user(QStringLiteral("u1")));
        QCOMPARE(model->gate(), MainWindowModel::Gate::SignedIn);
        // With no landing, the section picked before the model was made survives.
        QCOMPARE(m_navigation->section(), MainSection::writing);
        QCOMPARE(m_appeared, 0);
        QCOMPARE(m_account.refreshes, 0);
        QCOMPARE(m_sync.syncs, 0);
    }

    void signingInLandsOnHomeAndRefreshes() {
        auto model = makeModel();
        // A handover away from the account page is left running, so the landing must also end it.
        m_navigation->jump(MainSection::account);
        m_navigation->go(MainSection::writing);
        m_auth->setUser(FakeAuthSession::user(QStringLiteral("u1")));
        // Signing in lands on home at once, with one page on screen and no handover left.
        QCOMPARE(m_navigation->section(), MainSection::home);
        QCOMPARE(m_navigation->onScreen(), QList<MainSection>{MainSection::home});
        QVERIFY(!m_navigation->isHandingOver());
        QCOMPARE(m_appeared, 1);
        QCOMPARE(m_account.refreshes, 1);
        // One userAppeared signal, one refresh and one sync for the single change of user.
        QCOMPARE(m_sync.syncs, 1);
        // Another user replacing the first counts as a change too.
        m_navigation->jump(MainSection::vocabulary);
        // Switching from u1 to u2 without signing out in between.
        m_auth->setUser(FakeAuthSession::user(QStringLiteral("u2")));
        QCOMPARE(m_navigation->section(), MainSection::home);
        QCOMPARE(m_appeared, 2);
        QCOMPARE(m_account.refreshes, 2);
    }

    void signingOutRefreshesWithoutLanding() {
        m_auth->setUser(FakeAuthSession::user(QStringLiteral("u1")));
        auto model = makeModel();
        m_navigation->jump(MainSection::dictation);
        // Signing out keeps the current section and emits no userAppeared, yet still refreshes and
        // syncs once.
        m_auth->setUser(std::nullopt);
        QCOMPARE(m_navigation->section(), MainSection::dictation);
        QCOMPARE(m_appeared, 0);
        QCOMPARE(m_account.refreshes, 1);
        QCOMPARE(m_sync.syncs, 1);
    }

    void eachSignInScreenIsReported() {
        auto model = makeModel();
        // The method is called directly and by name through the meta-object, as QML would call it;
        // each call emits signInScreenShown once.
        model->signInScreenAppeared();
        QMetaObject::invokeMethod(model.get(), "signInScreenAppeared");
        QCOMPARE(m_screens, 2);
    }

    void brandTextsUseThisDesktopsKeys() {
        // Static: features() needs no model instance and returns one map per feature row.
        const QVariantList features = MainWindowModel::features();
        QCOMPARE(features.size(), 4);
        QStringList texts;
        for (const QVariant& row : features) {
            // Flattened as title then detail for each row, so texts[5] is the third row's detail
            // and texts[7] the fourth's.
            texts << row.toMap().value(QStringLiteral("title")).toString()
                  << row.toMap().value(QStringLiteral("detail")).toString();
        }
        QCOMPARE(texts[0], QStringLiteral("Hold Alt and speak"));
        QCOMPARE(texts[5], QStringLiteral("Select your text and hold Ctrl."));
        QCOMPARE(texts[7], QStringLiteral("Add Shift to Alt or Ctrl for a clear prompt."));
        for (const QString& text : texts) {
            // No text may name a modifier by the symbols ⌥ ⌃ ⇧ ⌘ or the words Option and Control.
            QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("[⌥⌃⇧⌘]|Option|Control"))),
                     qPrintable(text));
        }
    }
};

QTEST_GUILESS_MAIN(TestMainWindowModel)
#include "tst_mainwindowmodel.moc"
