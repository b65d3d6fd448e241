/*
 * Tests a section switcher that runs on a simulated clock. go() starts an animated handover: the
 * new page joins the one on screen after 70 ms, and the old page leaves at 200 ms. jump() switches
 * at once to a single page. Each test builds its own navigation over the shared SimClock and
 * advances virtual seconds to read the onScreen list before, between and after those two moments.
 * Later cases cover a second go() before or after the insertion, going back, string inputs and
 * destruction mid-handover.
 */
#include <QSignalSpy>
#include <QTest>

#include "platform/sim/SimClock.h"
#include "window/models/MainNavigation.h"

using Pages = QList<MainSection>;

// Section changes with and without the page handover, in virtual time.
class TestMainNavigation : public QObject {
    Q_OBJECT

private:
    // Shared by every test function, and nothing here resets it, so each test counts its delays
    // from the moment it starts.
    SimClock m_clock;

private slots:
    void startsOnHomeAlone() {
        MainNavigation navigation(m_clock);
        QCOMPARE(navigation.section(), MainSection::home);
        // onScreen lists the pages being drawn; a fresh navigation shows home alone.
        QCOMPARE(navigation.onScreen(), Pages{MainSection::home});
        // Views can also read the section as a lower-case string property.
        QCOMPARE(navigation.property("section").toString(), QStringLiteral("home"));
    }

    void goHandsOverFromTheOldPageToTheNew() {
        MainNavigation navigation(m_clock);
        QSignalSpy pages(&navigation, &MainNavigation::onScreenChanged);
        // section() changes at once and the change is marked animated, but the page list only
        // follows on the clock.
        navigation.go(MainSection::writing);
        QCOMPARE(navigation.section(), MainSection::writing);
        QVERIFY(navigation.animated());
        QCOMPARE(navigation.onScreen(), Pages{MainSection::home});
        m_clock.advance(0.069);
        QCOMPARE(navigation.onScreen(), Pages{MainSection::home});
        // 0.069 + 0.001 = 0.070 s: the new page is appended after the old one exactly at 70 ms,
        // not a step earlier.
        m_clock.advance(0.001);
        QCOMPARE(navigation.onScreen(), (Pages{MainSection::home, MainSection::writing}));
        // At 0.199 s both pages are still drawn.
        m_clock.advance(0.129);
        QCOMPARE(navigation.onScreen().size(), 2);
        // At 0.200 s the old page is dropped and the handover ends.
        m_clock.advance(0.001);
        QCOMPARE(navigation.onScreen(), Pages{MainSection::writing});
        QVERIFY(!navigation.isHandingOver());
        // One list change for the insertion and one for the removal.
        QCOMPARE(pages.count(), 2);
    }

    void goToTheSelectedSectionDoesNothing() {
        MainNavigation navigation(m_clock);
        QSignalSpy section(&navigation, &MainNavigation::sectionChanged);
        navigation.go(MainSection::home);
        QVERIFY(!navigation.isHandingOver());
        // A go() to the current section emits no sectionChanged.
        QCOMPARE(section.count(), 0);
        // During a handover, going to the new section again lets it finish unchanged.
        navigation.go(MainSection::vocabulary);
        m_clock.advance(0.1);
        // At 0.1 s the vocabulary page is already in. Repeating go() must not restart the
        // handover, so the removal still comes at 0.2 s.
        navigation.go(MainSection::vocabulary);
        m_clock.advance(0.1);
        QCOMPARE(navigation.onScreen(), Pages{MainSection::vocabulary});
    }

    void aSecondGoBeforeInsertionNeverShowsTheFirst() {
        MainNavigation navigation(m_clock);
        QList<Pages> seen;
        connect(&navigation, &MainNavigation::onScreenChanged, this,
                [&] { seen << navigation.onScreen(); });
        navigation.go(MainSection::dictation);
        m_clock.advance(0.05);
        // At 0.05 s dictation has not been inserted yet, and the new target replaces it.
        navigation.go(MainSection::writing);
        m_clock.advance(1);
        // Each onScreenChanged is recorded. Dictation never appears: writing joins home, then
        // stays alone.
        QCOMPARE(seen,
                 (QList<Pages>{{MainSection::home, MainSection::writing}, {MainSection::writing}}));
    }

    void aSecondGoAfterInsertionKeepsTheFirstUntilTheEnd() {
        MainNavigation navigation(m_clock);
        navigation.go(MainSection::dictation);
        m_clock.advance(0.1);
        // Dictation went in at 0.07 s. This second handover starts at 0.1 s, so writing goes in at
        // 0.17 s and the end falls at 0.30 s.
        navigation.go(MainSection::writing);
        QCOMPARE(navigation.onScreen(), (Pages{MainSection::home, MainSection::dictation}));
        m_clock.advance(0.07);
        QCOMPARE(navigation.onScreen(),
                 (Pages{MainSection::home, MainSection::dictation, MainSection::writing}));
        // The first handover's end (at 0.2 s) is cancelled.
        m_clock.advance(0.12);
        // At 0.29 s all three pages are still drawn.
        QCOMPARE(navigation.onScreen().size(), 3);
        m_clock.advance(0.01);
        // At 0.30 s only writing is left.
        QCOMPARE(navigation.onScreen(), Pages{MainSection::writing});
    }

    void goingBackDuringAHandoverDoesNotAddThePageTwice() {
        MainNavigation navigation(m_clock);
        navigation.go(MainSection::dictation);
        m_clock.advance(0.1);
        // Home is still on screen as the outgoing page when it becomes the target again.
        navigation.go(MainSection::home);
        m_clock.advance(0.07);
        // At 0.17 s home is not appended a second time.
        QCOMPARE(navigation.onScreen(), (Pages{MainSection::home, MainSection::dictation}));
        m_clock.advance(0.13);
        // At 0.30 s dictation leaves and home stays alone.
        QCOMPARE(navigation.onScreen(), Pages{MainSection::home});
    }

    void jumpEndsAHandoverWithOnePage() {
        MainNavigation navigation(m_clock);
        navigation.go(MainSection::dictation);
        m_clock.advance(0.1);
        // jump() in the middle of a handover replaces both pages at once.
        navigation.jump(MainSection::account);
        QCOMPARE(navigation.section(), MainSection::account);
        QVERIFY(!navigation.animated());
        QCOMPARE(navigation.onScreen(), Pages{MainSection::account});
        m_clock.advance(1);
        QCOMPARE(navigation.onScreen(), Pages{MainSection::account});
        // No step of the cancelled handover is left waiting on the clock.
        QCOMPARE(m_clock.scheduledTimers(), 0);
    }

    void viewsUseRawValues() {
        MainNavigation navigation(m_clock);
        // go() and jump() also take a section by its string name.
        navigation.go(QStringLiteral("exceptions"));
        QCOMPARE(navigation.section(), MainSection::exceptions);
        // An unknown name leaves the section as it was.
        navigation.jump(QStringLiteral("nonsense"));
        QCOMPARE(navigation.section(), MainSection::exceptions);
        // Each sidebar entry is a map; only its "title" is read here, in sidebar order.
        const QVariantList sidebar = navigation.sidebarSections();
        QStringList titles;
        for (const QVariant& entry : sidebar) {
            titles << entry.toMap().value(QStringLiteral("title")).toString();
        }
        QCOMPARE(titles,
                 (QStringList{"Home", "Dictation", "Vocabulary", "AI writing", "Apps & websites"}));
    }

    void destroyingDuringAHandoverIsSafe() {
        auto navigation = std::make_unique<MainNavigation>(m_clock);
        navigation->go(MainSection::writing);
        navigation.reset();
        // The clock is advanced past the whole handover after the navigation is gone; this only
        // has to finish without touching it.
        m_clock.advance(1);
    }
};

QTEST_GUILESS_MAIN(TestMainNavigation)
#include "tst_mainnavigation.moc"
