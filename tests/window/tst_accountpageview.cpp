/*
 * Draws the account page's QML through OffscreenPage over a real AccountPageModel and checks what
 * is shown, where, and what clicks and keys do. The store is answered by FakeSettingsService, and
 * the signed-in user has a full name. Each test builds its own Scene, and the page appears and
 * starts its load as the scene is constructed. There are two separate clocks. The
 * ManualAnimationDriver moves QML animations only when a test calls run or render. desktop.advance
 * moves the service clock that delivers answers. So a test can look at the loading state for as
 * many animation frames as it likes before the record lands.
 */
#include <QTest>

#include "FakeAuthSession.h"
#include "FakeSettingsService.h"
#include "OffscreenPage.h"
#include "platform/sim/SimDesktop.h"
#include "service/AccountStore.h"
#include "service/Backend.h"
#include "window/models/Profile.h"
#include "window/pages/AccountPageModel.h"

// AccountPage.qml over its model and a store answered by the in-memory service after one
// virtual second, drawn without a display.
class TestAccountPageView : public QObject {
    Q_OBJECT

private:
    // Shared by all tests and installed once in initTestCase, so QML animation time moves only
    // when run or render is called.
    ManualAnimationDriver m_animations;

    struct Scene {
        SimDesktop desktop;
        FakeAuthSession auth{FakeAuthSession::user(QStringLiteral("ada"))};
        FakeSettingsService service{desktop.clock};
        Backend backend{service, auth, desktop.bundle, QStringLiteral("6.1.0")};
        AccountStore store{backend, auth, desktop.clock, desktop.bundle};
        Profile profile{auth, store};
        AccountPageModel model{store, profile};
        std::unique_ptr<OffscreenPage> page;

        // The status and user are set before the page is built, because building it makes the page
        // appear and start its load, whose outcome the status decides.
        explicit Scene(int status = 200) {
            service.latency = 1;
            service.accountStatus = status;
            AuthUser user = FakeAuthSession::user(QStringLiteral("ada"));
            user.firstName = QStringLiteral("Ada");
            user.lastName = QStringLiteral("Lovelace");
            // Set before the page exists, so that the first frame already shows "Ada Lovelace"
            // rather than an e-mail fallback.
            auth.setUser(user);
            page = std::make_unique<OffscreenPage>(QStringLiteral("AccountPage"), &model,
                                                   QSize(760, 520));
        }
        // Looks the item up by objectName; OffscreenPage::shown decides whether it is actually on
        // screen.
        bool shows(const char* name) const {
            return OffscreenPage::shown(page->find(QLatin1String(name)));
        }
        void click(const char* name) {
            QQuickItem* item = page->find(QLatin1String(name));
            // QVERIFY2 returns from this helper only, not from the test; the failure is still
            // recorded and names the missing item.
            QVERIFY2(item, name);
            // Clicks the centre of the item's frame in view coordinates, so the item must be laid
            // out and unobscured for the click to reach it.
            QTest::mouseClick(&page->view(), Qt::LeftButton, {},
                              OffscreenPage::frame(item).center().toPoint());
        }
    };

private slots:
    void initTestCase() { m_animations.install(); }

    void loadingPulsesUnderTheProfileThenTheRecordReplacesIt() {
        Scene s;
        QVERIFY2(s.page->errors().isEmpty(), qPrintable(s.page->errors()));
        s.page->render(m_animations, QStringLiteral("account-loading"));
        QVERIFY(s.store.isLoading());  // the page loads when it appears
        QVERIFY(s.shows("loadingCard"));
        QVERIFY(!s.shows("errorCallout"));
        // The profile and the loading card are sections of the page's entrance, in turn and
        // at the page's spacing; the error callout, gone, takes no place between them.
        QQuickItem* profile = s.page->find(QStringLiteral("profileCard"));
        QQuickItem* loading = s.page->find(QStringLiteral("loadingCard"));
        // The gap of 24 between the profile card's bottom and the loading card's top is the page
        // spacing, with nothing left in between for the hidden callout.
        QCOMPARE(OffscreenPage::frame(loading).top() - OffscreenPage::frame(profile).bottom(),
                 24.0);
        QCOMPARE(profile->parentItem()->property("place").toDouble(), 1.0);
        // The loading card sits one item deeper than the profile card, so its entrance element is
        // its grandparent; places 1 and 2 are consecutive.
        QCOMPARE(loading->parentItem()->parentItem()->property("place").toDouble(), 2.0);
        // It pulses: its opacity moves between 0.55 and 1.
        QQuickItem* card = s.page->find(QStringLiteral("loadingCard"));
        // Opacity is rounded to tenths: 0.55 × 10 = 5.5 rounds to 6, and 1.0 gives 10. Over 120
        // frames of 16 ms, about 1.9 s, both ends must be reached.
        QSet<int> seen;
        for (int frame = 0; frame < 120; ++frame) {
            s.page->run(m_animations, 16);
            seen.insert(qRound(card->opacity() * 10));
        }
        QVERIFY(seen.contains(6) && seen.contains(10));

        // One virtual second delivers the account record, which replaces the loading card.
        s.desktop.advance(1);
        s.page->render(m_animations, QStringLiteral("account"));
        QVERIFY(!s.shows("loadingCard"));
        QCOMPARE(s.page->find(QStringLiteral("accountTitle"))->property("text").toString(),
                 QStringLiteral("Ada Lovelace"));
        QCOMPARE(s.page->find(QStringLiteral("accountDetail"))->property("text").toString(),
                 QStringLiteral("ada@example.com"));
    }

    void failedLoadShowsTheCalloutInsteadOfLoading() {
        // Status 500 makes the load that starts on appearing fail once its answer lands.
        Scene s(500);
        QVERIFY2(s.page->errors().isEmpty(), qPrintable(s.page->errors()));
        s.desktop.advance(1);
        s.page->render(m_animations, QStringLiteral("account-error"));
        QVERIFY(!s.shows("loadingCard"));
        QVERIFY(s.shows("errorCallout"));
        QVERIFY(s.shows("profileCard"));
    }

    void signOutAsksFirst() {
        Scene s;
        QVERIFY2(s.page->errors().isEmpty(), qPrintable(s.page->errors()));
        s.desktop.advance(1);
        // Animations are run before clicking so that the button is clicked at its settled place.
        s.page->run(m_animations);
        s.click("signOut");
        QVERIFY(s.model.confirmSignOut());
        s.page->render(m_animations, QStringLiteral("account-sign-out"));
        QVERIFY(s.shows("confirmSignOut"));

        // Escape dismisses the confirmation without signing out.
        QTest::keyClick(&s.page->view(), Qt::Key_Escape);
        s.page->run(m_animations);
        QVERIFY(!s.model.confirmSignOut());
        QCOMPARE(s.auth.signOutCalls, 0);

        s.click("signOut");
        s.page->run(m_animations);
        s.click("confirmSignOut");
        // The sign-out call is counted only after the clock steps, once the pending work has run.
        s.desktop.advance(1);
        QCOMPARE(s.auth.signOutCalls, 1);
        QVERIFY(!s.model.confirmSignOut());
    }
};

// A full GUI application is needed, since the page is drawn by Qt Quick.
QTEST_MAIN(TestAccountPageView)
#include "tst_accountpageview.moc"
