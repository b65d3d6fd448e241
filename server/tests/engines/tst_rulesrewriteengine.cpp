/*
 * Tests the rules-based rewrite engine's cleanup and prompt modes on spoken and typed text. Table
 * cases cover spoken punctuation, corrections, fillers, numbers, addresses, casing and edge
 * inputs. A 30-sentence TSV corpus is checked for exact output on the ids in kExact, and on the
 * rest for the same words, a leading capital and an end mark. The same corpus checks that
 * already-written text comes back unchanged, and that prompt mode adds nothing but an optional
 * fixed frame. clean wraps the cleanup call for the "dictation" or "selection" source and aborts
 * on any failure.
 */
#include <QFile>
#include <QSet>
#include <QTest>

#include "RulesRewriteEngine.h"
#include "WordErrorRate.h"

namespace {

// One corpus row: its id, the spoken form, and the expected written form.
struct Sentence {
    QString id;
    QString spoken;
    QString written;
};

// Skips the header row, then trims and tab-splits each line. Rows without exactly three columns
// are dropped silently, which the count check in sentences_data then catches.
QList<Sentence> readSentences() {
    QFile file(QStringLiteral(ENGINE_TEST_DATA "/dictation-sentences.tsv"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qFatal("dictation-sentences.tsv is missing");
    }
    QList<Sentence> list;
    file.readLine();  // the column names
    while (!file.atEnd()) {
        const QStringList columns = QString::fromUtf8(file.readLine()).trimmed().split(u'\t');
        if (columns.size() == 3) {
            list.append({columns.at(0), columns.at(1), columns.at(2)});
        }
    }
    return list;
}

// Sentences whose written form needs only the rules: the others need commas or sentence
// breaks that only syntax can place ("…yesterday, everyone loved it!").
const QSet<QString> kExact = {
    QStringLiteral("s02"), QStringLiteral("s03"), QStringLiteral("s04"), QStringLiteral("s05"),
    QStringLiteral("s06"), QStringLiteral("s07"), QStringLiteral("s08"), QStringLiteral("s09"),
    QStringLiteral("s10"), QStringLiteral("s12"), QStringLiteral("s13"), QStringLiteral("s15"),
    QStringLiteral("s17"), QStringLiteral("s18"), QStringLiteral("s19"), QStringLiteral("s20"),
    QStringLiteral("s21"), QStringLiteral("s23"), QStringLiteral("s25"), QStringLiteral("s26"),
    QStringLiteral("s28"), QStringLiteral("s29"),
};

}  // namespace

class TestRulesRewriteEngine : public QObject {
    Q_OBJECT

private:
    // Cleanup in the "standard" style. A missing result aborts the run, because every cleanup case
    // expects some text back.
    QString clean(const QString& text, const QString& source = QStringLiteral("dictation")) {
        const EngineResult result =
            m_engine.rewrite(text, QStringLiteral("cleanup"), source, QStringLiteral("standard"));
        if (!result.text) {
            qFatal("cleanup failed");
        }
        return *result.text;
    }

    RulesRewriteEngine m_engine;

private slots:
    // Each row pairs lowercase, unpunctuated speech with the exact text cleanup must produce.
    void cleansDictation_data() {
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<QString>("written");
        // Spoken punctuation and layout.
        QTest::newRow("comma and question mark") << "hello comma how are you question mark"
                                                 << "Hello, how are you?";
        QTest::newRow("full stop and period") << "first point full stop second point period"
                                              << "First point. Second point.";
        QTest::newRow("exclamation mark") << "wow exclamation mark that is great"
                                          << "Wow! That is great.";
        QTest::newRow("new line after a greeting") << "dear john new line thanks for the update"
                                                   << "Dear John,\nThanks for the update.";
        QTest::newRow("new paragraph") << "item one new paragraph item two"
                                       << "Item one.\n\nItem two.";
        // Corrections.
        QTest::newRow("correction, anchored inside Y") << "paint it green no wait make it yellow"
                                                       << "Paint it yellow.";
        // "at four" replaces "at three", and the hour after "at" is then written as the digit 4.
        QTest::newRow("correction, anchored at Y's first word")
            << "let's meet at three no wait at four"
            << "Let's meet at 4.";
        QTest::newRow("correction, anchored at Y's last word")
            << "we need three chairs sorry four chairs"
            << "We need four chairs.";
        // With no shared word, only the last word before "or rather" is replaced.
        QTest::newRow("correction without anchor") << "i will bring wine or rather beer"
                                                   << "I will bring beer.";
        QTest::newRow("scratch that") << "send the report scratch that send the slides"
                                      << "Send the slides.";
        QTest::newRow("scratch that opening a sentence")
            << "i will come at five period scratch that i will come at six"
            << "I will come at 6.";
        // "sorry" that is not followed by a correction stays as an apology.
        QTest::newRow("sorry as an apology") << "i am sorry i missed the call"
                                             << "I am sorry I missed the call.";
        QTest::newRow("actually without anchor") << "i actually like it"
                                                 << "I actually like it.";
        // Fillers.
        QTest::newRow("stutter and amount")
            << "the the invoice comes to four hundred and twenty five dollars"
            << "The invoice comes to $425.";
        QTest::newRow("sounds") << "um i think uh we should go"
                                << "I think we should go.";
        // An opening "so" is dropped as a filler, but not in "so far so good".
        QTest::newRow("opening so") << "so the meeting moved to friday"
                                    << "The meeting moved to Friday.";
        QTest::newRow("so that means something") << "so far so good"
                                                 << "So far so good.";
        QTest::newRow("well that means something") << "well done everyone"
                                                   << "Well done everyone.";
        QTest::newRow("closing you know") << "it was hard you know"
                                          << "It was hard.";
        QTest::newRow("you know that asks") << "do you know the way"
                                            << "Do you know the way?";
        // "like" before an amount is dropped and the amount becomes digits, while "like" as a verb
        // stays and "two" stays a word.
        QTest::newRow("like before an amount") << "it took like twenty minutes"
                                               << "It took 20 minutes.";
        QTest::newRow("like as a verb") << "i would like two coffees"
                                        << "I would like two coffees.";
        QTest::newRow("repeated word that is grammar") << "she had had enough"
                                                       << "She had had enough.";
        // Numbers and addresses.
        QTest::newRow("e-mail address") << "my email is john dot smith at example dot com"
                                        << "My email is john.smith@example.com.";
        QTest::newRow("web address") << "go to example dot com for details"
                                     << "Go to example.com for details.";
        QTest::newRow("percent with a point") << "the rate is three point five percent"
                                              << "The rate is 3.5%.";
        QTest::newRow("dollars and cents") << "it costs ten dollars and five cents"
                                           << "It costs $10.05.";
        QTest::newRow("typed digits with a unit") << "it costs 25 dollars or 3.5 percent"
                                                  << "It costs $25 or 3.5%.";
        // Ten spoken digits are grouped as 3-3-4 with hyphens.
        QTest::newRow("ten-digit phone number")
            << "call me at five five five one two three four five six seven"
            << "Call me at 555-123-4567.";
        // Two numbers back to back are left as words instead of being merged into one.
        QTest::newRow("numbers back to back") << "twenty twenty four was a good year"
                                              << "Twenty twenty four was a good year.";
        // A bare hour after "at" becomes a digit, but "at one point" does not.
        QTest::newRow("bare hour") << "the flight is at ten"
                                   << "The flight is at 10.";
        QTest::newRow("one that is no time") << "at one point he left"
                                             << "At one point he left.";
        QTest::newRow("small numbers stay words") << "i have two cats"
                                                  << "I have two cats.";
        // Fifteen hundred is written as 1500, with no thousands separator.
        QTest::newRow("four digits stay whole") << "we expect fifteen hundred guests"
                                                << "We expect 1500 guests.";
        QTest::newRow("a hundred") << "a hundred people came"
                                   << "A hundred people came.";
        QTest::newRow("date after a month") << "the meeting is on may fifth"
                                            << "The meeting is on May 5th.";
        // Casing and end punctuation.
        QTest::newRow("may as a verb") << "this may take a while"
                                       << "This may take a while.";
        QTest::newRow("have that is no question") << "have a great weekend"
                                                  << "Have a great weekend.";
        QTest::newRow("when that is no question") << "when you have a minute call me"
                                                  << "When you have a minute call me.";
        QTest::newRow("wh question") << "what time is it"
                                     << "What time is it?";
        QTest::newRow("greeting without a name") << "hey can you send it"
                                                 << "Hey, can you send it?";
        QTest::newRow("possessive proper noun") << "i'm sure sarah's report is fine"
                                                << "I'm sure Sarah's report is fine.";
        // Edges.
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("only a filler") << "um"
                                       << "";
        // Text that already has capitals and punctuation passes through untouched.
        QTest::newRow("written text stays") << "Hi Sarah, thanks. See you at 3:30!"
                                            << "Hi Sarah, thanks. See you at 3:30!";
    }

    void cleansDictation() {
        QFETCH(QString, spoken);
        QFETCH(QString, written);
        QCOMPARE(clean(spoken), written);
    }

    // Builds a row per corpus sentence, named by its id. The size check fails the data function if
    // the file does not hold 30 usable rows.
    void sentences_data() {
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("exact");
        const QList<Sentence> list = readSentences();
        QCOMPARE(list.size(), 30);
        for (const Sentence& sentence : list) {
            QTest::newRow(qPrintable(sentence.id))
                << sentence.spoken << sentence.written << kExact.contains(sentence.id);
        }
    }

    // The rules write the sentences they can handle exactly; for the others every word is
    // right and only commas, sentence breaks or the case of a street name differ.
    void sentences() {
        QFETCH(QString, spoken);
        QFETCH(QString, written);
        QFETCH(bool, exact);
        const QString cleaned = clean(spoken);
        if (exact) {
            QCOMPARE(cleaned, written);
        } else {
            // Sentences outside kExact are compared as word lists, then must start with a capital
            // and end with a full stop or question mark.
            QCOMPARE(WordErrorRate::words(cleaned), WordErrorRate::words(written));
            QVERIFY(cleaned.front().isUpper());
            QVERIFY(cleaned.endsWith(u'.') || cleaned.endsWith(u'?'));
        }
    }

    // Reuses the corpus table; the test fetches only its written column.
    void writtenFormsStay_data() { sentences_data(); }

    // Text that is already written (a service transcript, a typed selection) comes back as
    // it went in.
    void writtenFormsStay() {
        QFETCH(QString, written);
        QCOMPARE(clean(written), written);
        // Written text must survive cleanup from both sources, "dictation" and "selection".
        QCOMPARE(clean(written, QStringLiteral("selection")), written);
    }

    // From a selection, fillers, spelled numbers and spoken mark names are kept. Only capitals and
    // a final end mark are added.
    void selectionKeepsTheUsersWords_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("polished");
        QTest::newRow("numbers and spoken marks are the user's words")
            << "um the meeting is at three thirty, comma included"
            << "Um the meeting is at three thirty, comma included.";
        // Each line's first letter is capitalised, but only the last line gets an end mark.
        QTest::newRow("line ends stay open") << "i think so\nsee you"
                                             << "I think so\nSee you.";
        QTest::newRow("question") << "can you check this"
                                  << "Can you check this?";
    }

    void selectionKeepsTheUsersWords() {
        QFETCH(QString, typed);
        QFETCH(QString, polished);
        QCOMPARE(clean(typed, QStringLiteral("selection")), polished);
    }

    // Questions and instructions come back cleaned as they are, and anything else is put behind a
    // fixed frame. An empty input stays empty, without the frame.
    void prompt_data() {
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("question stays a question") << "um can you write a short poem about the sea"
                                                   << "Can you write a short poem about the sea?";
        QTest::newRow("instruction stays an instruction")
            << "write an email to john saying the meeting moved to three thirty"
            << "Write an email to John saying the meeting moved to 3:30.";
        QTest::newRow("anything else is framed")
            << "the login page crashes when the password has a space"
            << "Help me with the following: The login page crashes when the password has a "
               "space.";
        QTest::newRow("empty") << ""
                               << "";
    }

    void prompt() {
        QFETCH(QString, spoken);
        QFETCH(QString, prompt);
        // Prompt mode is called with the "dictation" source and an empty style.
        const EngineResult result = m_engine.rewrite(spoken, QStringLiteral("prompt"),
                                                     QStringLiteral("dictation"), QString());
        QCOMPARE(result.text, prompt);
    }

    // Reuses the corpus table for the prompt check.
    void promptNeverInventsContent_data() { sentences_data(); }

    // Without a model the prompt is the cleaned text, at most behind a fixed frame.
    void promptNeverInventsContent() {
        QFETCH(QString, spoken);
        const QString cleaned = clean(spoken);
        const EngineResult result = m_engine.rewrite(spoken, QStringLiteral("prompt"),
                                                     QStringLiteral("dictation"), QString());
        QVERIFY(result.text);
        // With no model behind it, the prompt must be exactly the cleanup result, either bare or
        // behind the one fixed frame.
        QVERIFY(*result.text == cleaned ||
                *result.text == QStringLiteral("Help me with the following: ") + cleaned);
    }

    void unknownModeIsRefused() {
        // A mode other than cleanup or prompt gives no text and status 400.
        const EngineResult result = m_engine.rewrite(
            QStringLiteral("hello"), QStringLiteral("poem"), QStringLiteral("dictation"), {});
        QVERIFY(!result.text);
        QCOMPARE(result.status, 400);
    }
};

// Runs the test under a QCoreApplication without a GUI; the .moc include is needed for the
// Q_OBJECT class in this .cpp.
QTEST_GUILESS_MAIN(TestRulesRewriteEngine)
#include "tst_rulesrewriteengine.moc"
