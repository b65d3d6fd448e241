/*
 * Checks how Settings reads, writes and normalises values kept in a UserDefaults store. It also
 * covers the synchronised record and its JSON form, plus the fixed language table. init() builds
 * fresh SimPaths, UserDefaults and Settings before each test, and cleanup() tears them down. Tests
 * write raw JSON values through m_defaults and read them back through m_settings with no reload in
 * between, which shows that Settings reads the store on each call. Stored values are coerced
 * leniently with defaults, whereas Synced::fromJson rejects any known member of the wrong type.
 */
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include "platform/sim/SimPaths.h"
#include "service/Languages.h"
#include "service/Settings.h"
#include "service/UserDefaults.h"

namespace {

using Synced = Settings::Synced;
using OptionalText = std::optional<QString>;

// Each emission of UserDefaults::changed carries the key as its first argument; the keys come back
// in emission order.
QStringList changedKeys(const QSignalSpy& spy) {
    QStringList keys;
    for (const QList<QVariant>& arguments : spy) {
        keys << arguments.at(0).toString();
    }
    return keys;
}

// Concatenates unit times, for example repeated("a", 3) gives "aaa"; zero or a negative count
// gives an empty string.
QString repeated(const QString& unit, int times) {
    QString text;
    for (int i = 0; i < times; ++i) {
        text += unit;
    }
    return text;
}

// "e" with a combining acute accent: two code units, one user-perceived character.
const QString accentedE = QStringLiteral("e\u0301");
// A family emoji: seven code units joined into one user-perceived character.
const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");

}  // namespace

class SettingsTest : public QObject {
    Q_OBJECT
private slots:
    // Built in dependency order, because UserDefaults needs the path root and Settings needs the
    // UserDefaults.
    void init() {
        m_paths = std::make_unique<SimPaths>();
        m_defaults = std::make_unique<UserDefaults>(
            QDir(m_paths->configHome()).filePath(QStringLiteral("Voxlin")));
        m_settings = std::make_unique<Settings>(*m_defaults);
    }

    // Torn down in reverse, so Settings never outlives the UserDefaults it reads from.
    void cleanup() {
        m_settings.reset();
        m_defaults.reset();
        m_paths.reset();
    }

    // Reading rules

    void booleansDefaultingToTrue_data() {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<bool>("expected");
        // Absent means true, and a JSON Boolean is taken as is. A number is false only when it is
        // 0, so 0.5 and 2 read as true. Text and arrays are ignored and fall back to true, even
        // the text "false".
        QTest::newRow("absent") << QJsonValue() << true;
        QTest::newRow("true") << QJsonValue(true) << true;
        QTest::newRow("false") << QJsonValue(false) << false;
        QTest::newRow("number 0") << QJsonValue(0) << false;
        QTest::newRow("number 1") << QJsonValue(1) << true;
        QTest::newRow("number 2") << QJsonValue(2) << true;
        QTest::newRow("number 0.5") << QJsonValue(0.5) << true;
        QTest::newRow("text false") << QJsonValue("false") << true;
        QTest::newRow("text 0") << QJsonValue("0") << true;
        QTest::newRow("array") << QJsonValue(QJsonArray{false}) << true;
    }

    void booleansDefaultingToTrue() {
        QFETCH(QJsonValue, stored);
        QFETCH(bool, expected);
        for (const QString& key : {SettingsKey::playSounds, SettingsKey::cleanupEnabled,
                                   SettingsKey::polishSelectionEnabled}) {
            m_defaults->setValue(key, stored);
        }
        QCOMPARE(m_settings->playSounds(), expected);
        QCOMPARE(m_settings->cleanupEnabled(), expected);
        QCOMPARE(m_settings->polishSelectionEnabled(), expected);
    }

    void shiftTogglesPromptModeIsThePlainBooleanRead_data() {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<bool>("expected");
        // Follows the same numeric rule with the opposite default: absent or text reads false, and
        // 1 reads true.
        QTest::newRow("absent") << QJsonValue() << false;
        QTest::newRow("true") << QJsonValue(true) << true;
        QTest::newRow("false") << QJsonValue(false) << false;
        QTest::newRow("number 1") << QJsonValue(1) << true;
        QTest::newRow("number 0") << QJsonValue(0) << false;
        QTest::newRow("text") << QJsonValue("true") << false;
    }

    void shiftTogglesPromptModeIsThePlainBooleanRead() {
        QFETCH(QJsonValue, stored);
        QFETCH(bool, expected);
        m_defaults->setValue(SettingsKey::shiftTogglesPromptMode, stored);
        QCOMPARE(m_settings->shiftTogglesPromptMode(), expected);
    }

    void holdDelay_data() {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<double>("expected");
        // Any JSON number is used as is, including 0 and whole numbers; text or a Boolean falls
        // back to the 0.3 s default.
        QTest::newRow("absent") << QJsonValue() << 0.3;
        QTest::newRow("number") << QJsonValue(0.75) << 0.75;
        QTest::newRow("whole number") << QJsonValue(2) << 2.0;
        QTest::newRow("zero") << QJsonValue(0) << 0.0;
        QTest::newRow("text") << QJsonValue("0.5") << 0.3;
        QTest::newRow("Boolean") << QJsonValue(true) << 0.3;
    }

    void holdDelay() {
        QFETCH(QJsonValue, stored);
        QFETCH(double, expected);
        m_defaults->setValue(SettingsKey::holdDelay, stored);
        QCOMPARE(m_settings->holdDelay(), expected);
    }

    void cleanupModelIsNormalised_data() {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<QString>("expected");
        // Only the exact text "extended" survives; any other case, padding, empty text or a number
        // reads as "standard".
        QTest::newRow("absent") << QJsonValue() << "standard";
        QTest::newRow("extended") << QJsonValue("extended") << "extended";
        QTest::newRow("standard") << QJsonValue("standard") << "standard";
        QTest::newRow("Extended") << QJsonValue("Extended") << "standard";
        QTest::newRow("large") << QJsonValue("large") << "standard";
        QTest::newRow("empty") << QJsonValue("") << "standard";
        QTest::newRow("padded") << QJsonValue(" extended") << "standard";
        QTest::newRow("number") << QJsonValue(1) << "standard";
    }

    void cleanupModelIsNormalised() {
        QFETCH(QJsonValue, stored);
        QFETCH(QString, expected);
        m_defaults->setValue(SettingsKey::cleanupModel, stored);
        QCOMPARE(m_settings->cleanupModel(), expected);
        // The setter applies the same rule, so storing " extended" through setCleanupModel writes
        // "standard"; number rows are skipped because the setter takes text.
        if (stored.isString()) {
            m_settings->setCleanupModel(stored.toString());
            QCOMPARE(m_defaults->object(SettingsKey::cleanupModel), QJsonValue(expected));
        }
    }

    void languageCodeIsTheRawText_data() {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<QString>("expected");
        // Returned verbatim, with no trimming or case folding; absent reads as empty text.
        QTest::newRow("absent") << QJsonValue() << "";
        QTest::newRow("empty") << QJsonValue("") << "";
        QTest::newRow("code") << QJsonValue("de") << "de";
        QTest::newRow("kept as written") << QJsonValue("DE ") << "DE ";
    }

    void languageCodeIsTheRawText() {
        QFETCH(QJsonValue, stored);
        QFETCH(QString, expected);
        m_defaults->setValue(SettingsKey::languageCode, stored);
        QCOMPARE(m_settings->languageCode(), expected);
    }

    // Vocabulary

    void keywords_data() {
        // strict is what keywords() reads from storage, and lenient is what Settings::vocabulary()
        // and synced() return for the same text.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("strict");
        QTest::addColumn<QStringList>("lenient");
        QTest::newRow("nothing") << QString() << QStringList() << QStringList();
        // Both forms split on newlines and commas, then drop case-insensitive repeats and keep the
        // first spelling, so "Acme, acme" gives just "Acme".
        QTest::newRow("repeats on lines and after commas")
            << "Acme, acme\nFoo" << QStringList{"Acme", "Foo"} << QStringList{"Acme", "Foo"};
        QTest::newRow("first spelling kept")
            << "foo,FOO\nFoo,bar" << QStringList{"foo", "bar"} << QStringList{"foo", "bar"};
        QTest::newRow("angle brackets") << "<Acme>" << QStringList{"Acme"} << QStringList{"<Acme>"};
        // Only the strict form deletes the seven characters < > { } [ ] and backslash, and it does
        // so before trimming and length checks.
        QTest::newRow("all seven characters removed")
            << "a<b>c{d}e[f]g\\h" << QStringList{"abcdefgh"} << QStringList{"a<b>c{d}e[f]g\\h"};
        QTest::newRow("removal before trimming")
            << " [ Acme ] " << QStringList{"Acme"} << QStringList{"[ Acme ]"};
        QTest::newRow("only removed characters")
            << "<>,[]" << QStringList() << QStringList{"<>", "[]"};
        // Tab, no-break, ideographic and em spaces are trimmed from the ends, while \r, \v and \f
        // stay part of the entry.
        QTest::newRow("horizontal white space trimmed")
            << QStringLiteral("\tAcme\u00A0, \u3000Foo\u2003") << QStringList{"Acme", "Foo"}
            << QStringList{"Acme", "Foo"};
        QTest::newRow("inner white space kept")
            << "New  York" << QStringList{"New  York"} << QStringList{"New  York"};
        QTest::newRow("carriage return is not a separator nor trimmed")
            << "a\r\nb" << QStringList{"a\r", "b"} << QStringList{"a\r", "b"};
        QTest::newRow("vertical tab and form feed not trimmed")
            << "\va\f" << QStringList{"\va\f"} << QStringList{"\va\f"};
        QTest::newRow("semicolons are no separators")
            << "a;b" << QStringList{"a;b"} << QStringList{"a;b"};
        QTest::newRow("empty pieces dropped")
            << ",,\n \n\t,x," << QStringList{"x"} << QStringList{"x"};
        // The strict limit is 49 user-perceived characters: an accented e made of two code units
        // counts as one, and so does the seven-unit family emoji.
        QTest::newRow("49 characters pass") << repeated("a", 49) << QStringList{repeated("a", 49)}
                                            << QStringList{repeated("a", 49)};
        QTest::newRow("50 characters dropped")
            << repeated("a", 50) << QStringList() << QStringList{repeated("a", 50)};
        QTest::newRow("49 accented characters pass")
            << repeated(accentedE, 49) << QStringList{repeated(accentedE, 49)}
            << QStringList{repeated(accentedE, 49)};
        QTest::newRow("50 accented characters dropped")
            << repeated(accentedE, 50) << QStringList() << QStringList{repeated(accentedE, 50)};
        QTest::newRow("49 emoji families pass")
            << repeated(family, 49) << QStringList{repeated(family, 49)}
            << QStringList{repeated(family, 49)};
        // Brackets are removed first, so "<" + 49 a's + ">" shrinks to 49 characters and passes.
        QTest::newRow("length counted after removal")
            << "<" + repeated("a", 49) + ">" << QStringList{repeated("a", 49)}
            << QStringList{"<" + repeated("a", 49) + ">"};
        QTest::newRow("five words pass")
            << "one two three four five" << QStringList{"one two three four five"}
            << QStringList{"one two three four five"};
        // More than five words is dropped. Words are counted by spaces only, a run of spaces
        // counts as one gap, and tabs never split words.
        QTest::newRow("six words dropped") << "one two three four five six" << QStringList()
                                           << QStringList{"one two three four five six"};
        QTest::newRow("two spaces count as one gap")
            << "one  two  three  four  five" << QStringList{"one  two  three  four  five"}
            << QStringList{"one  two  three  four  five"};
        QTest::newRow("only spaces separate words")
            << "one\ttwo\tthree\tfour\tfive\tsix" << QStringList{"one\ttwo\tthree\tfour\tfive\tsix"}
            << QStringList{"one\ttwo\tthree\tfour\tfive\tsix"};
        // Strictly, "<x>" becomes "x" and the second "x" repeats it, giving one entry; the lenient
        // form keeps both because "<x>" and "x" differ.
        QTest::newRow("repeat of a dropped entry")
            << "<x>,x" << QStringList{"x"} << QStringList{"<x>", "x"};
    }

    void keywords() {
        QFETCH(QString, stored);
        QFETCH(QStringList, strict);
        QFETCH(QStringList, lenient);
        // A null row writes nothing, which tests the absent key; vocabulary(QString()) must also
        // give an empty list.
        if (!stored.isNull()) {
            m_defaults->setValue(SettingsKey::keywords, stored);
        }
        QCOMPARE(m_settings->keywords(), strict);
        QCOMPARE(Settings::vocabulary(stored), lenient);
        QCOMPARE(m_settings->synced().vocabulary, lenient);
    }

    void keywordsKeepTheFirstHundredThatPass() {
        QStringList entries;
        for (int i = 0; i < 120; ++i) {
            entries << QStringLiteral("Term %1").arg(i);
        }
        // Entry 3 has six words and entry 7 has 50 characters, so the strict reading drops both.
        entries[3] = QStringLiteral("one two three four five six");
        entries[7] = repeated(QStringLiteral("x"), 50);
        m_defaults->setValue(SettingsKey::keywords, entries.join('\n'));

        QStringList passing = entries;
        // Index 7 is removed before index 3, because removing 3 first would shift the long entry
        // down to index 6.
        passing.removeAt(7);
        passing.removeAt(3);
        // Only the first 100 passing entries are kept: Term 0 to Term 101 minus the two dropped
        // entries makes 100, so the last one is Term 101.
        QCOMPARE(m_settings->keywords(), passing.first(100));
        QCOMPARE(m_settings->keywords().last(), QStringLiteral("Term 101"));
        // The lenient form returns all 120 entries with no cap and no filtering, because they are
        // all distinct.
        QCOMPARE(Settings::vocabulary(entries.join('\n')), entries);
    }

    // Exception lists

    void disabledLists_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("expected");
        // These lists split on newlines only, drop empty lines and keep order and repeats; commas
        // stay inside an entry.
        QTest::newRow("absent") << QString() << QStringList();
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("order and repeats kept") << "b\na\n\nb\n" << QStringList{"b", "a", "b"};
        QTest::newRow("commas are part of an entry") << "a,b" << QStringList{"a,b"};
    }

    void disabledLists() {
        QFETCH(QString, stored);
        QFETCH(QStringList, expected);
        if (!stored.isNull()) {
            m_defaults->setValue(SettingsKey::disabledApps, stored);
            m_defaults->setValue(SettingsKey::disabledSites, stored);
        }
        QCOMPARE(m_settings->disabledApps(), expected);
        QCOMPARE(m_settings->disabledSites(), expected);
    }

    void isDisabled_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<OptionalText>("host");
        QTest::addColumn<bool>("expected");
        const QString example = QStringLiteral("example.com");
        // A host matches an entry when it equals the entry or ends in "." + entry. Matching is
        // case-sensitive. A missing or empty host never matches, and any entry in the list can
        // match.
        QTest::newRow("the site") << example << OptionalText("example.com") << true;
        QTest::newRow("a subdomain") << example << OptionalText("a.b.example.com") << true;
        QTest::newRow("a longer name")
            << example << OptionalText("example.com.example.net") << false;
        QTest::newRow("no dot before") << example << OptionalText("xexample.com") << false;
        QTest::newRow("a parent") << example << OptionalText("com") << false;
        QTest::newRow("case counts") << example << OptionalText("Example.com") << false;
        QTest::newRow("no host") << example << OptionalText() << false;
        QTest::newRow("empty host") << example << OptionalText("") << false;
        QTest::newRow("nothing stored") << QString() << OptionalText("example.com") << false;
        QTest::newRow("a later entry")
            << "a.org\nexample.com" << OptionalText("m.example.com") << true;
    }

    void isDisabled() {
        QFETCH(QString, stored);
        QFETCH(OptionalText, host);
        QFETCH(bool, expected);
        if (!stored.isNull()) {
            m_defaults->setValue(SettingsKey::disabledSites, stored);
        }
        QCOMPARE(m_settings->isDisabled(host), expected);
    }

    void setDisabledApp() {
        // Disabling removes every copy and appends one at the end, so "a\nb\na" becomes "b\na",
        // and doing it again changes nothing.
        m_defaults->setValue(SettingsKey::disabledApps, QStringLiteral("a\nb\na"));
        m_settings->setDisabledApp(true, QStringLiteral("a"));
        QCOMPARE(m_defaults->string(SettingsKey::disabledApps), QStringLiteral("b\na"));
        m_settings->setDisabledApp(true, QStringLiteral("a"));
        QCOMPARE(m_settings->disabledApps(), (QStringList{"b", "a"}));
        // Enabling removes every copy, and enabling an app that is not listed is a no-op.
        m_settings->setDisabledApp(false, QStringLiteral("b"));
        m_settings->setDisabledApp(false, QStringLiteral("c"));
        QCOMPARE(m_settings->disabledApps(), QStringList{"a"});
        m_settings->setDisabledApp(false, QStringLiteral("a"));
        // Removing the last app stores empty text instead of removing the key.
        QCOMPARE(m_defaults->string(SettingsKey::disabledApps), QString(""));
    }

    void setDisabledSite_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("expected");
        // Re-enabling a host also removes each stored parent that would still cover it, while
        // stored subdomains and unrelated names stay.
        QTest::newRow("on again removes covering parents")
            << "example.com\nmail.example.com\ndocs.example.com" << false << "mail.example.com"
            << "docs.example.com";
        QTest::newRow("stored subdomains stay")
            << "mail.example.com\nexample.com" << false << "example.com"
            << "mail.example.com";
        QTest::newRow("unrelated entries stay")
            << "xexample.com\nexample.org" << false << "example.com"
            << "xexample.com\nexample.org";
        // Disabling removes every copy of the host and appends it once at the end, and a covering
        // parent is kept even though it already matches.
        QTest::newRow("off moves the site to the end")
            << "example.com\na.org\nexample.com" << true << "example.com"
            << "a.org\nexample.com";
        QTest::newRow("off keeps a covering parent") << "example.com" << true << "mail.example.com"
                                                     << "example.com\nmail.example.com";
        QTest::newRow("off with nothing stored") << QString() << true << "a.org"
                                                 << "a.org";
    }

    void setDisabledSite() {
        QFETCH(QString, stored);
        QFETCH(bool, disabled);
        QFETCH(QString, host);
        QFETCH(QString, expected);
        if (!stored.isNull()) {
            m_defaults->setValue(SettingsKey::disabledSites, stored);
        }
        m_settings->setDisabledSite(disabled, host);
        QCOMPARE(m_defaults->string(SettingsKey::disabledSites), expected);
        // Whatever the stored list was, isDisabled() afterwards reflects the call just made.
        QCOMPARE(m_settings->isDisabled(host), disabled);
    }

    // The synchronised record

    void syncedWithNothingStored() {
        // With nothing stored, every field is filled from the reading defaults except
        // languageCode, which stays absent.
        const Synced record = m_settings->synced();
        Synced expected;
        expected.holdDelay = 0.3;
        expected.playSounds = true;
        expected.cleanupEnabled = true;
        expected.cleanupModel = QStringLiteral("standard");
        expected.shiftTogglesPromptMode = false;
        expected.vocabulary = QStringList();
        expected.disabledApps = QStringList();
        expected.disabledSites = QStringList();
        QVERIFY(record == expected);

        const QJsonObject json = record.toJson();
        // An absent languageCode is left out of the JSON, so only eight members appear.
        QCOMPARE(json.size(), 8);
        QVERIFY(!json.contains(QStringLiteral("languageCode")));
        QCOMPARE(json, (QJsonObject{{"holdDelay", 0.3},
                                    {"playSounds", true},
                                    {"cleanupEnabled", true},
                                    {"cleanupModel", "standard"},
                                    {"shiftTogglesPromptMode", false},
                                    {"vocabulary", QJsonArray()},
                                    {"disabledApps", QJsonArray()},
                                    {"disabledSites", QJsonArray()}}));
    }

    void syncedReadsTheStoredValues() {
        m_defaults->setValue(SettingsKey::languageCode, QString(""));
        m_defaults->setValue(SettingsKey::holdDelay, 0.6);
        m_defaults->setValue(SettingsKey::playSounds, 0);
        m_defaults->setValue(SettingsKey::cleanupModel, QStringLiteral("extended"));
        m_defaults->setValue(SettingsKey::shiftTogglesPromptMode, true);
        m_defaults->setValue(SettingsKey::keywords,
                             QStringLiteral("<Acme>, acme\n") + repeated("a", 60));
        m_defaults->setValue(SettingsKey::disabledSites, QStringLiteral("a.org\n\na.org"));
        const Synced record = m_settings->synced();
        // The Boolean reads as false because 0 is the stored number. The vocabulary uses the
        // lenient form, and the two a.org entries survive while the empty line between them is
        // dropped.
        QCOMPARE(record.languageCode, OptionalText(""));  // an empty stored text is present
        QCOMPARE(record.holdDelay, 0.6);
        QCOMPARE(record.playSounds, false);
        QCOMPARE(record.cleanupEnabled, true);
        QCOMPARE(record.cleanupModel, OptionalText("extended"));
        QCOMPARE(record.shiftTogglesPromptMode, true);
        QCOMPARE(record.vocabulary, (QStringList{"<Acme>", "acme", repeated("a", 60)}));
        QCOMPARE(record.disabledSites, (QStringList{"a.org", "a.org"}));
    }

    void setSyncedWritesOnlyThePresentFields() {
        m_defaults->setValue(SettingsKey::holdDelay, 1.0);
        QSignalSpy spy(m_defaults.get(), &UserDefaults::changed);
        Synced record;
        record.playSounds = false;
        // Only fields that are set are written: one changed signal for playSounds, with holdDelay
        // keeping its earlier 1.0.
        m_settings->setSynced(record);
        QCOMPARE(changedKeys(spy), QStringList{"playSounds"});
        QCOMPARE(m_defaults->object(SettingsKey::playSounds), QJsonValue(false));
        QCOMPARE(m_defaults->object(SettingsKey::holdDelay), QJsonValue(1.0));
        QVERIFY(!m_defaults->contains(SettingsKey::keywords));
        QVERIFY(!m_defaults->contains(SettingsKey::languageCode));
    }

    void setSyncedWritesEachKeyInTableOrder() {
        QSignalSpy spy(m_defaults.get(), &UserDefaults::changed);
        Synced record;
        record.holdDelay = 0.5;
        record.languageCode = QStringLiteral("de");
        record.playSounds = false;
        record.cleanupEnabled = false;
        record.cleanupModel = QStringLiteral("Extended");
        record.shiftTogglesPromptMode = true;
        record.vocabulary = QStringList{"Acme", "<Foo>"};
        record.disabledApps = QStringList{"org.kde.kate", "org.kde.kate"};
        record.disabledSites = QStringList{"example.com"};
        m_settings->setSynced(record);
        // Keys are written in this fixed order. The vocabulary goes under the keywords key joined
        // by newlines, and duplicate apps are kept.
        QCOMPARE(changedKeys(spy),
                 (QStringList{"holdDelay", "languageCode", "playSounds", "cleanupEnabled",
                              "cleanupModel", "shiftTogglesPromptMode", "keywords", "disabledApps",
                              "disabledSites"}));
        QCOMPARE(m_defaults->object(SettingsKey::holdDelay), QJsonValue(0.5));
        QCOMPARE(m_defaults->object(SettingsKey::languageCode), QJsonValue("de"));
        QCOMPARE(m_defaults->object(SettingsKey::cleanupEnabled), QJsonValue(false));
        // "Extended" is normalised to "standard" on write, as in setCleanupModel().
        QCOMPARE(m_defaults->object(SettingsKey::cleanupModel), QJsonValue("standard"));
        QCOMPARE(m_defaults->object(SettingsKey::shiftTogglesPromptMode), QJsonValue(true));
        QCOMPARE(m_defaults->object(SettingsKey::keywords), QJsonValue("Acme\n<Foo>"));
        QCOMPARE(m_defaults->object(SettingsKey::disabledApps),
                 QJsonValue("org.kde.kate\norg.kde.kate"));
        QCOMPARE(m_defaults->object(SettingsKey::disabledSites), QJsonValue("example.com"));

        record.cleanupModel = QStringLiteral("standard");
        // Once cleanupModel is changed to its normalised value, reading back gives the same
        // record, so writing and reading round-trip.
        QVERIFY(m_settings->synced() == record);
    }

    void setSyncedStoresAnEmptyVocabularyAsEmptyText() {
        m_defaults->setValue(SettingsKey::keywords, QStringLiteral("Acme"));
        Synced record;
        record.vocabulary = QStringList();
        m_settings->setSynced(record);
        // A present but empty list overwrites the stored text with "" instead of leaving "Acme" in
        // place.
        QCOMPARE(m_defaults->object(SettingsKey::keywords), QJsonValue(""));
    }

    // JSON form

    void emptyRecordEncodesAsEmptyObject() {
        // Absent fields are left out, so an all-absent record encodes as {} and decodes back to
        // the same.
        QCOMPARE(QJsonDocument(Synced().toJson()).toJson(QJsonDocument::Compact), QByteArray("{}"));
        QVERIFY(Synced::fromJson(QByteArray("{}")) == Synced());
    }

    void jsonRoundTrip() {
        Synced record;
        record.holdDelay = 1.25;
        record.languageCode = QString("");
        record.cleanupModel = QStringLiteral("extended");
        record.shiftTogglesPromptMode = false;
        record.vocabulary = QStringList{"Acme", QStringLiteral("Zoë \u00A0\"quoted\"")};
        record.disabledSites = QStringList();
        const QByteArray json = QJsonDocument(record.toJson()).toJson();
        // An empty languageCode, an empty list, a false Boolean, non-ASCII text and quotes all
        // survive the round trip; the six set fields give six members.
        QVERIFY(Synced::fromJson(json) == record);
        QCOMPARE(record.toJson().size(), 6);
    }

    void jsonDecoding_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<QJsonObject>("reencoded");  // the decoded record, encoded again
        // Unlike stored values, known members are never coerced. One wrong type anywhere, even in
        // the last member, rejects the whole record.
        QTest::newRow("text holdDelay")
            << QByteArray(R"({"holdDelay": "0.5"})") << false << QJsonObject();
        // Unknown members are ignored whatever their shape, and a JSON null counts as absent.
        QTest::newRow("unknown member ignored")
            << QByteArray(R"({"holdDelay": 0.5, "theme": "dark"})") << true
            << QJsonObject{{"holdDelay", 0.5}};
        QTest::newRow("unknown member of any shape")
            << QByteArray(R"({"x": {"holdDelay": "no"}, "y": [1, null]})") << true << QJsonObject();
        QTest::newRow("whole number holdDelay")
            << QByteArray(R"({"holdDelay": 2})") << true << QJsonObject{{"holdDelay", 2}};
        QTest::newRow("nulls are absent")
            << QByteArray(R"({"holdDelay": null, "languageCode": null, "playSounds": null,)"
                          R"( "vocabulary": null, "cleanupModel": "standard"})")
            << true << QJsonObject{{"cleanupModel", "standard"}};
        QTest::newRow("number as Boolean")
            << QByteArray(R"({"playSounds": 1})") << false << QJsonObject();
        QTest::newRow("text as Boolean")
            << QByteArray(R"({"cleanupEnabled": "true"})") << false << QJsonObject();
        QTest::newRow("Boolean as number")
            << QByteArray(R"({"holdDelay": true})") << false << QJsonObject();
        QTest::newRow("number as text")
            << QByteArray(R"({"languageCode": 1})") << false << QJsonObject();
        QTest::newRow("list as text")
            << QByteArray(R"({"vocabulary": "Acme"})") << false << QJsonObject();
        QTest::newRow("number in a list")
            << QByteArray(R"({"disabledApps": ["a", 1]})") << false << QJsonObject();
        QTest::newRow("null in a list")
            << QByteArray(R"({"disabledSites": ["a", null]})") << false << QJsonObject();
        QTest::newRow("nested list")
            << QByteArray(R"({"vocabulary": [["a"]]})") << false << QJsonObject();
        QTest::newRow("wrong member last")
            << QByteArray(R"({"holdDelay": 1, "disabledSites": {}})") << false << QJsonObject();
        QTest::newRow("empty lists")
            << QByteArray(R"({"vocabulary": [], "disabledApps": ["b", "a", "b"]})") << true
            << QJsonObject{{"vocabulary", QJsonArray()},
                           {"disabledApps", QJsonArray{"b", "a", "b"}}};
        // The top level must be an object. Empty, truncated or trailing input is rejected, and so
        // is a number beyond double range.
        QTest::newRow("an array") << QByteArray("[]") << false << QJsonObject();
        QTest::newRow("a number") << QByteArray("1") << false << QJsonObject();
        QTest::newRow("null") << QByteArray("null") << false << QJsonObject();
        QTest::newRow("nothing") << QByteArray() << false << QJsonObject();
        QTest::newRow("cut short") << QByteArray(R"({"holdDelay": 1)") << false << QJsonObject();
        QTest::newRow("trailing text") << QByteArray(R"({} x)") << false << QJsonObject();
        QTest::newRow("number out of range")
            << QByteArray(R"({"holdDelay": 1e999})") << false << QJsonObject();
    }

    void jsonDecoding() {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        QFETCH(QJsonObject, reencoded);
        const std::optional<Synced> record = Synced::fromJson(json);
        QCOMPARE(record.has_value(), decodes);
        if (record) {
            QCOMPARE(record->toJson(), reencoded);
        }
    }

    void oddInputDoesNotBreakDecoding() {
        // The only requirement is that decoding returns; the inputs include malformed text bytes,
        // nesting 100000 levels deep, negative zero, repeated keys and stray bytes before the
        // object.
        const QList<QByteArray> inputs = {
            QByteArray("{\"languageCode\": \"\xff\xfe\"}"),
            QByteArray("{\"vocabulary\": [\"\xc3\"]}"),
            QByteArray(100000, '['),
            QByteArray(100000, '{'),
            QByteArray("{\"holdDelay\": -0}"),
            QByteArray("{\"a\":1,\"a\":2,\"holdDelay\":3,\"holdDelay\":\"x\"}"),
            QByteArray("\0{}", 3),
            QByteArray("\xef\xbb\xbf{}"),
        };
        for (const QByteArray& input : inputs) {
            (void)Synced::fromJson(input);
        }
    }

    void recordEquality() {
        Synced a;
        Synced b;
        // Absent and present-but-empty fields differ, and list order counts.
        QVERIFY(a == b);
        b.vocabulary = QStringList();
        QVERIFY(!(a == b));  // absent and present differ
        a.vocabulary = QStringList{"x", "y"};
        b.vocabulary = QStringList{"y", "x"};
        QVERIFY(!(a == b));  // order counts
        b.vocabulary = QStringList{"x", "y"};
        QVERIFY(a == b);
    }

    // Languages

    void languages() {
        // The table has 67 entries, and each call returns the same object.
        const QList<Languages::Language>& all = Languages::all();
        QCOMPARE(all.size(), 67);
        QCOMPARE(&Languages::all(), &all);  // built once

        QStringList names;
        QSet<QString> codes;
        for (const Languages::Language& language : all) {
            QVERIFY2(!language.name.isEmpty(), qPrintable(language.code));
            names << language.name;
            codes << language.code;
        }
        // stable_sort leaves an already sorted list unchanged, so this checks that the table is
        // ordered by name.
        QStringList sorted = names;
        std::stable_sort(sorted.begin(), sorted.end());
        QCOMPARE(names, sorted);

        const QStringList offered = QStringLiteral(
                                        "af ar hy az be bn bs bg ca zh hr cs da nl en et fi fr gl "
                                        "ka de el gu he hi hu is id "
                                        "ga it ja kn kk ko lv lt lb mk ms ml mt mr mn ne no fa pl "
                                        "pt pa ro ru sr sk sl es sw "
                                        "sv tl ta te th tr uk ur uz vi cy")
                                        .split(' ');
        QCOMPARE(offered.size(), 67);
        // The codes must match this offered set exactly, with no extra and no missing code.
        QCOMPARE(codes, QSet<QString>(offered.begin(), offered.end()));

        const auto nameOf = [&](const QString& code) {
            for (const Languages::Language& language : all) {
                if (language.code == code) {
                    return language.name;
                }
            }
            return QString();
        };
        QCOMPARE(nameOf("de"), QStringLiteral("German"));
        QCOMPARE(nameOf("en"), QStringLiteral("English"));
        QCOMPARE(nameOf("ja"), QStringLiteral("Japanese"));
        QCOMPARE(nameOf("cy"), QStringLiteral("Welsh"));
        QCOMPARE(nameOf("no"), QStringLiteral("Norwegian"));
        // Because the table is sorted by name, the first code is af and the last is cy.
        QCOMPARE(all.first().code, QStringLiteral("af"));
        QCOMPARE(all.last().code, QStringLiteral("cy"));
    }

private:
    // Held through unique_ptr so init() and cleanup() can rebuild all three objects for each test.
    std::unique_ptr<SimPaths> m_paths;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<Settings> m_settings;
};

QTEST_GUILESS_MAIN(SettingsTest)
#include "tst_settings.moc"
