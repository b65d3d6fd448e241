/*
 * Tests VocabularyPageModel against a real UserDefaults store kept in a temporary directory and
 * against a simulated clock. Each test builds a Fixture, may write the keywords value straight
 * into the store, then drives the model with setDraft, add, remove and appear. It reads back both
 * the stored text and the model's problem, justAdded, draft and entries. Fixture members are built
 * in declaration order: the directory first so the store can open inside it, and the model last
 * because it takes the settings and the clock. The clock is advanced by hand to expire the pop-in
 * highlight without waiting.
 */
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "platform/sim/SimClock.h"
#include "service/Settings.h"
#include "service/UserDefaults.h"
#include "window/pages/VocabularyPageModel.h"

namespace {

struct Fixture {
    QTemporaryDir dir;
    UserDefaults defaults{dir.path()};
    Settings settings{defaults};
    SimClock clock;
    VocabularyPageModel page{settings, clock};

    /// The stored text, or "<absent>" when the key was never written.
    QString stored() const {
        // A key holding a non-string value reads as "<not text>", so it never matches an expected
        // text or the "<absent>" sentinel.
        return defaults.contains(SettingsKey::keywords)
                   ? defaults.string(SettingsKey::keywords).value_or(QStringLiteral("<not text>"))
                   : QStringLiteral("<absent>");
    }
};

// numbered(3) gives "word0\nword1\nword2"; the data rows use it to fill the store to 99, 100 and
// 120 entries.
QString numbered(int count) {
    QStringList words;
    for (int i = 0; i < count; ++i) {
        words << QStringLiteral("word%1").arg(i);
    }
    return words.join(QLatin1Char('\n'));
}

// Shared by the data rows and Fixture::stored(): a "stored" column equal to it means the key is
// left unwritten.
const QString absent = QStringLiteral("<absent>");
// Messages quote the offending entry; each row adds the opening curly quote and the quoted text in
// front of this ending.
const QString tooLongEnd =
    QStringLiteral("” is too long. Keep entries to 5 words and under 50 characters.");
const QString full = QStringLiteral("Your vocabulary is full. Remove a word to add another.");

}  // namespace

class VocabularyPageTest : public QObject {
    Q_OBJECT
private slots:
    void add_data() {
        QTest::addColumn<QString>("stored");  // absent: never written
        QTest::addColumn<QString>("draft");
        QTest::addColumn<QString>("expectedStored");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QStringList>("justAdded");

        // 49 'a' accepted and 50 'b' refused put the limit at under 50 characters; sixtyMixed
        // shows that the quote is cut to 30 characters with nothing appended.
        const QString fortyNine(49, QLatin1Char('a'));
        const QString fifty(50, QLatin1Char('b'));
        const QString sixtyMixed = QStringLiteral("0123456789").repeated(6);
        // A thumb with a skin tone is one character made of four UTF-16 units.
        const QString thumbs = QStringLiteral("👍🏽").repeated(49);

        QTest::newRow("only separators: nothing, no message") << absent << " , ,\n \t,\n"
                                                              << absent << "" << QStringList();
        QTest::newRow("only removed characters: nothing, no message")
            << absent << "<>{}[]\\" << absent << "" << QStringList();
        // Repeats match regardless of case, and the first spelling is the one stored.
        QTest::newRow("repeats in one draft keep the first") << absent << "Acme, acme, ACME"
                                                             << "Acme"
                                                             << "" << QStringList{"Acme"};
        QTest::newRow("angle brackets are removed") << absent << "<Acme>"
                                                    << "Acme"
                                                    << "" << QStringList{"Acme"};
        QTest::newRow("the seven characters go from inside an entry") << absent << "{Ac}[me]\\x"
                                                                      << "Acmex"
                                                                      << "" << QStringList{"Acmex"};
        QTest::newRow("already stored in another case")
            << "acme"
            << "Acme"
            << "acme"
            << "That's already in your vocabulary." << QStringList();
        QTest::newRow("several already stored")
            << "Acme\nFoo"
            << "Acme, Foo"
            << "Acme\nFoo"
            << "Those are already in your vocabulary." << QStringList();
        // Both candidates match the stored "Acme", so the plural message is shown although they
        // are one word.
        QTest::newRow("one candidate written twice counts as several")
            << "Acme"
            << "Acme, acme"
            << "Acme"
            << "Those are already in your vocabulary." << QStringList();
        // One over-long entry rejects the whole draft: neither alpha nor beta is added, and the
        // store keeps "old".
        QTest::newRow("a six-word entry stops the whole add")
            << "old"
            << "alpha, one two three four five six, beta"
            << "old"
            << "“one two three four five six" + tooLongEnd << QStringList();
        // Five words separated by runs of spaces pass, and the spacing is stored as typed.
        QTest::newRow("five words with runs of spaces")
            << absent << "one  two   three four    five"
            << "one  two   three four    five"
            << "" << QStringList{"one  two   three four    five"};
        QTest::newRow("49 characters are accepted")
            << absent << fortyNine << fortyNine << "" << QStringList{fortyNine};
        QTest::newRow("50 characters are refused, quoted by 30")
            << absent << fifty << absent << "“" + fifty.left(30) + tooLongEnd << QStringList();
        QTest::newRow("60 characters: first 30, no ellipsis")
            << absent << sixtyMixed << absent << "“" + sixtyMixed.left(30) + tooLongEnd
            << QStringList();
        // 49 thumbs are 196 UTF-16 units yet count as 49 characters, so they are accepted.
        QTest::newRow("characters are counted as the user sees them")
            << absent << thumbs << thumbs << "" << QStringList{thumbs};
        // 50 thumbs are refused, and the quote keeps 30 whole thumbs (120 units) without splitting
        // one.
        QTest::newRow("too long emoji quoted whole")
            << absent << QStringLiteral("👍🏽").repeated(50) << absent
            << "“" + QStringLiteral("👍🏽").repeated(30) + tooLongEnd << QStringList();
        // Writing the store splits earlier comma lists and rewrites them one entry per line.
        QTest::newRow("stored commas become one entry a line") << "a, b"
                                                               << "c"
                                                               << "a\nb\nc"
                                                               << "" << QStringList{"c"};
        // Both \r\n and a lone \r act as line breaks.
        QTest::newRow("pasted lines of another system") << absent << "Acme\r\nFoo\rBar"
                                                        << "Acme\nFoo\nBar"
                                                        << "" << QStringList{"Acme", "Foo", "Bar"};
        // 99 stored plus new1 makes 100, which fits; new2 would be the 101st, so the add is
        // partial: new1 is kept, the draft empties and the full message shows.
        QTest::newRow("99 stored and two new: the first fits, then full")
            << numbered(99) << "new1, new2" << numbered(99) + "\nnew1" << full
            << QStringList{"new1"};
        // The full check comes before the duplicate check: "word3" is already stored, yet the
        // message is the full one.
        QTest::newRow("full wins over a duplicate")
            << numbered(100) << "word3" << numbered(100) << full << QStringList();
        // 120 entries written elsewhere are kept as they are, not trimmed to the limit.
        QTest::newRow("above the limit from elsewhere: full")
            << numbered(120) << "fresh" << numbered(120) << full << QStringList();
    }

    void add() {
        QFETCH(QString, stored);
        QFETCH(QString, draft);
        QFETCH(QString, expectedStored);
        QFETCH(QString, problem);
        QFETCH(QStringList, justAdded);
        Fixture f;
        // Leaving the key unwritten tests the case where the store never had a value.
        if (stored != absent) {
            f.defaults.setValue(SettingsKey::keywords, stored);
        }
        f.page.setDraft(draft);
        f.page.add();
        QCOMPARE(f.stored(), expectedStored);
        QCOMPARE(f.page.problem(), problem);
        QCOMPARE(f.page.justAdded(), justAdded);
        // The draft empties only when something was added.
        QCOMPARE(f.page.draft(), justAdded.isEmpty() ? draft : QString());
    }

    void remove_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("expectedStored");
        // The shown "Acme" hides its case twin, and removing it empties the store to "" rather
        // than leaving the key absent.
        QTest::newRow("the hidden case twin goes too") << "Acme\nacme"
                                                       << "Acme"
                                                       << "";
        QTest::newRow("commas rewritten one a line") << "a, b\nc"
                                                     << "b"
                                                     << "a\nc";
        // Only a match for a shown entry removes anything; "acme" is not shown when "Acme" is
        // stored, so nothing changes.
        QTest::newRow("case-sensitive") << "Acme"
                                        << "acme"
                                        << "Acme";
    }

    void remove() {
        QFETCH(QString, stored);
        QFETCH(QString, word);
        QFETCH(QString, expectedStored);
        Fixture f;
        f.defaults.setValue(SettingsKey::keywords, stored);
        // A too-long draft first leaves a problem, so the test can check that remove() clears it.
        f.page.setDraft(QStringLiteral("x, one two three four five six"));
        f.page.add();
        QVERIFY(!f.page.problem().isEmpty());
        f.page.remove(word);
        QCOMPARE(f.stored(), expectedStored);
        QVERIFY(f.page.problem().isEmpty());
    }

    // After a duplicate error, clearing the draft keeps the message, and typing "B" clears it.
    void typingClearsTheMessageButEmptyingKeepsIt() {
        Fixture f;
        f.defaults.setValue(SettingsKey::keywords, QStringLiteral("Acme"));
        f.page.setDraft(QStringLiteral("Acme"));
        f.page.add();
        QVERIFY(!f.page.problem().isEmpty());
        f.page.setDraft(QString());
        QVERIFY(!f.page.problem().isEmpty());
        f.page.setDraft(QStringLiteral("B"));
        QVERIFY(f.page.problem().isEmpty());
    }

    // " ," enables the button even though adding it stores nothing (see the "only separators"
    // row): only spaces and tabs count as empty.
    void addButtonWaitsForSomethingBesidesSpacesAndTabs() {
        Fixture f;
        QVERIFY(!f.page.canAdd());
        f.page.setDraft(QStringLiteral(" \t "));
        QVERIFY(!f.page.canAdd());
        f.page.setDraft(QStringLiteral(" ,"));
        QVERIFY(f.page.canAdd());
    }

    void newChipsPopInOneAfterAnotherForOneSecond() {
        Fixture f;
        QSignalSpy focus(&f.page, &VocabularyPageModel::focusEntryField);
        f.page.setDraft(QStringLiteral("Acme, Foo, Bar"));
        f.page.add();
        // focusEntryField is emitted once for the successful add.
        QCOMPARE(focus.size(), 1);
        QCOMPARE(f.page.chipDelay(QStringLiteral("Acme")), 0.0);
        // The first entry of the batch waits 0, Bar, the third, waits 0.1, and a word outside the
        // batch gets 0.
        QCOMPARE(f.page.chipDelay(QStringLiteral("Bar")), 0.1);
        QCOMPARE(f.page.chipDelay(QStringLiteral("Other")), 0.0);
        // At 0.99 all three are still highlighted; at exactly 1.0 the list clears.
        f.clock.advance(0.99);
        QCOMPARE(f.page.justAdded().size(), 3);
        f.clock.advance(0.01);
        QVERIFY(f.page.justAdded().isEmpty());
        // Each add clears on its own schedule; an earlier one may empty a later batch.
        f.page.setDraft(QStringLiteral("One"));
        f.page.add();
        f.clock.advance(0.5);
        f.page.setDraft(QStringLiteral("Two"));
        f.page.add();
        // One's timer fires at 1.0 and clears justAdded, taking Two with it although Two was added
        // only 0.5 earlier.
        f.clock.advance(0.5);
        QVERIFY(f.page.justAdded().isEmpty());
    }

    void changesFromElsewhereRedrawTheList() {
        Fixture f;
        QSignalSpy entries(&f.page, &VocabularyPageModel::entriesChanged);
        // The direct write emits entriesChanged once; "Acme, acme\nFoo" shows as two entries, with
        // the case twin hidden.
        f.defaults.setValue(SettingsKey::keywords, QStringLiteral("Acme, acme\nFoo"));
        QCOMPARE(entries.size(), 1);
        QCOMPARE(f.page.entries(), (QStringList{"Acme", "Foo"}));
        QCOMPARE(f.page.count(), 2);
        // A write to an unrelated key emits nothing, so the count stays 1.
        f.defaults.setValue(SettingsKey::holdDelay, 0.5);
        QCOMPARE(entries.size(), 1);
    }

    void comingBackStartsClean() {
        Fixture f;
        f.defaults.setValue(SettingsKey::keywords, QStringLiteral("Acme"));
        f.page.setDraft(QStringLiteral("acme"));
        f.page.add();
        // appear() drops the draft and the duplicate message left by the failed add.
        f.page.appear();
        QVERIFY(f.page.draft().isEmpty());
        QVERIFY(f.page.problem().isEmpty());
    }
};

QTEST_GUILESS_MAIN(VocabularyPageTest)
#include "tst_vocabularypage.moc"
