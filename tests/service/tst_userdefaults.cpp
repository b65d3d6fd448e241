/*
 * Tests UserDefaults, a settings store that keeps one JSON object in a file under a given
 * directory. The tests cover values outliving an instance, the file's contents and owner-only
 * permissions, the changed signal for writes and reloads, typed reads, noticing edits by another
 * writer, setting aside damaged or unreadable files, and failed saves. init builds a new SimPaths
 * before each test and derives m_directory from its config home. It also turns any warning into a
 * failure, so a test that expects a log line registers it with QTest::ignoreMessage before the
 * call that logs it.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTest>

#include "platform/sim/SimPaths.h"
#include "service/UserDefaults.h"

namespace {

// Takes the first argument of each emission, which is the key, keeping the order in which the
// signal fired.
QStringList changedKeys(const QSignalSpy& spy) {
    QStringList keys;
    for (const QList<QVariant>& arguments : spy) {
        keys << arguments.at(0).toString();
    }
    return keys;
}

// QSaveFile writes to a temporary file and replaces the target on commit, the way another process
// saving the file would. A failed check returns from this helper only, but the test is still
// marked failed.
void writeFile(const QString& path, const QByteArray& content) {
    QSaveFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
    QVERIFY(file.commit());
}

// A missing or unopenable file gives an empty array, which fileObject turns into an empty object.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Anything that does not parse to a JSON object comes back as an empty QJsonObject.
QJsonObject fileObject(const QString& path) {
    return QJsonDocument::fromJson(readFile(path)).object();
}

// Matches every message; passed to failOnWarning in init.
const QRegularExpression anyMessage(QStringLiteral(".*"));

}  // namespace

class UserDefaultsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function, so each test starts with new paths.
    void init() {
        m_paths = std::make_unique<SimPaths>();
        m_directory = QDir(m_paths->configHome()).filePath(QStringLiteral("Voxlin"));
        // Any log line that a test does not expect fails it.
        QTest::failOnWarning(anyMessage);
    }

    // Values of several JSON types written through one instance must be read back by a second
    // instance on the same directory. The removal of "gone" must persist as well.
    void valuesSurviveIntoANewInstance() {
        {
            UserDefaults defaults(m_directory);
            QVERIFY(!QFile::exists(defaults.filePath()));  // nothing written yet
            defaults.setValue(QStringLiteral("holdDelay"), 0.5);
            defaults.setValue(QStringLiteral("languageCode"), QStringLiteral("de"));
            defaults.setValue(QStringLiteral("playSounds"), false);
            defaults.setValue(QStringLiteral("list"), QJsonArray{1, QStringLiteral("two")});
            defaults.setValue(QStringLiteral("gone"), true);
            // remove on an existing key must also reach the file, not just memory.
            defaults.remove(QStringLiteral("gone"));
        }
        UserDefaults defaults(m_directory);
        QCOMPARE(defaults.object(QStringLiteral("holdDelay")), QJsonValue(0.5));
        QCOMPARE(defaults.string(QStringLiteral("languageCode")), QStringLiteral("de"));
        QCOMPARE(defaults.object(QStringLiteral("playSounds")), QJsonValue(false));
        QCOMPARE(defaults.object(QStringLiteral("list")),
                 QJsonValue(QJsonArray{1, QStringLiteral("two")}));
        QVERIFY(!defaults.contains(QStringLiteral("gone")));
        QVERIFY(defaults.object(QStringLiteral("gone")).isUndefined());
    }

    // The file already holds a foreign key and grants read access to group and others. After a
    // save it must still hold "old", gain the new keys, and grant nothing beyond the owner.
    void theFileHoldsOneObjectReadableOnlyByItsOwner() {
        QVERIFY(QDir().mkpath(m_directory));
        const QString path = QDir(m_directory).filePath(QStringLiteral("settings.json"));
        writeFile(path, R"({"old": 1})");
        QVERIFY(QFile::setPermissions(
            path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));

        UserDefaults defaults(m_directory);
        QCOMPARE(defaults.filePath(), path);
        // The newline must survive the JSON round trip unchanged.
        defaults.setValue(QStringLiteral("keywords"), QStringLiteral("Acme\nFoo"));
        defaults.setValue(QStringLiteral("cleanupEnabled"), true);

        QCOMPARE(fileObject(path),
                 (QJsonObject{{"old", 1}, {"keywords", "Acme\nFoo"}, {"cleanupEnabled", true}}));
        // These are all group and other bits; after the save, masking the file's permissions with
        // them must leave nothing.
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFile::permissions(path) & others, QFile::Permissions());
        QVERIFY(QFile::permissions(path) & QFile::ReadOwner);
        QVERIFY(QFile::permissions(path) & QFile::WriteOwner);
        // No temporary file is left behind.
        QCOMPARE(QDir(m_directory).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("settings.json")});
    }

    // Expected emissions: "a" twice (an equal value is still announced), then "b" for the set and
    // "b" for the null that removes it. The remove of the already absent "b" adds nothing, and the
    // final remove of "a" adds the last "a". With both keys gone, the file holds an empty object.
    void everyWriteIsAnnounced() {
        UserDefaults defaults(m_directory);
        QSignalSpy spy(&defaults, &UserDefaults::changed);
        defaults.setValue(QStringLiteral("a"), 1);
        defaults.setValue(QStringLiteral("a"), 1);  // the same value is announced again
        defaults.setValue(QStringLiteral("b"), QStringLiteral("x"));
        defaults.setValue(QStringLiteral("b"), QJsonValue());  // null removes
        defaults.remove(QStringLiteral("b"));                  // absent: nothing to announce
        defaults.remove(QStringLiteral("a"));
        QCOMPARE(changedKeys(spy), (QStringList{"a", "a", "b", "b", "a"}));
        QVERIFY(!defaults.contains(QStringLiteral("a")));
        QVERIFY(!defaults.contains(QStringLiteral("b")));
        QCOMPARE(fileObject(defaults.filePath()), QJsonObject());
    }

    // boolValue is true only for true or a nonzero number. string has a value only for JSON
    // strings, including the empty one. A null stored value ("absent") behaves as no key at all.
    void typedReads_data() {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<bool>("boolean");
        QTest::addColumn<std::optional<QString>>("text");
        QTest::newRow("absent") << QJsonValue() << false << std::optional<QString>();
        QTest::newRow("true") << QJsonValue(true) << true << std::optional<QString>();
        QTest::newRow("false") << QJsonValue(false) << false << std::optional<QString>();
        QTest::newRow("number 0") << QJsonValue(0) << false << std::optional<QString>();
        QTest::newRow("number 2") << QJsonValue(2) << true << std::optional<QString>();
        QTest::newRow("text") << QJsonValue("true") << false << std::optional<QString>("true");
        QTest::newRow("empty text") << QJsonValue("") << false << std::optional<QString>("");
        QTest::newRow("array") << QJsonValue(QJsonArray{true}) << false << std::optional<QString>();
    }

    void typedReads() {
        QFETCH(QJsonValue, stored);
        QFETCH(bool, boolean);
        QFETCH(std::optional<QString>, text);
        UserDefaults defaults(m_directory);
        defaults.setValue(QStringLiteral("k"), stored);
        // Storing a null leaves the key out, so contains is false only in the "absent" row.
        QCOMPARE(defaults.contains(QStringLiteral("k")), !stored.isNull());
        QCOMPARE(defaults.boolValue(QStringLiteral("k")), boolean);
        QCOMPARE(defaults.string(QStringLiteral("k")), text);
    }

    // reload compares the file with the values in memory and announces each key that was added,
    // changed or dropped. "same" is equal in both, so it is not announced. The test expects the
    // keys in the order added, edited, removed.
    void reloadAnnouncesOnlyTheKeysThatDiffer() {
        UserDefaults defaults(m_directory);
        defaults.setValue(QStringLiteral("same"), 1);
        defaults.setValue(QStringLiteral("edited"), 1);
        defaults.setValue(QStringLiteral("removed"), 1);
        QSignalSpy spy(&defaults, &UserDefaults::changed);
        writeFile(defaults.filePath(), R"({"same": 1, "edited": 2, "added": true})");
        defaults.reload();
        QCOMPARE(changedKeys(spy), (QStringList{"added", "edited", "removed"}));
        QCOMPARE(defaults.object(QStringLiteral("edited")), QJsonValue(2));
        QVERIFY(!defaults.contains(QStringLiteral("removed")));
        // The file now matches memory, so a second reload must not emit; the count stays at 3.
        defaults.reload();
        QCOMPARE(spy.size(), 3);
    }

    // A truncated file must not wipe the values in memory or emit anything. ignoreMessage covers
    // one occurrence, and failOnWarning would fail a second warning, so two reloads prove the
    // warning is logged only once. A valid file afterwards makes reload announce again.
    void reloadOfAnUnreadableFileKeepsTheValues() {
        UserDefaults defaults(m_directory);
        defaults.setValue(QStringLiteral("a"), 1);
        QSignalSpy spy(&defaults, &UserDefaults::changed);
        writeFile(defaults.filePath(), "{\"a\": ");
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Voxlin: settings file .*could "
                                                               "not be read")));
        defaults.reload();
        defaults.reload();  // said once
        QCOMPARE(spy.size(), 0);
        QCOMPARE(defaults.object(QStringLiteral("a")), QJsonValue(1));
        writeFile(defaults.filePath(), R"({"a": 2})");
        defaults.reload();
        QCOMPARE(changedKeys(spy), QStringList{"a"});
    }

    // No reload is called here: the second instance must pick up the file written by the first, or
    // by writeFile, on its own. spy.wait runs the event loop until a signal arrives or the bound
    // passes.
    void aChangeByAnotherProcessIsNoticed() {
        UserDefaults writer(m_directory);
        writer.setValue(QStringLiteral("playSounds"), true);
        UserDefaults defaults(m_directory);
        QSignalSpy spy(&defaults, &UserDefaults::changed);

        // File watching is real I/O: wait for the notification, with a generous bound.
        writeFile(defaults.filePath(), R"({"playSounds": false})");
        QVERIFY(spy.wait(10000));
        QCOMPARE(changedKeys(spy), QStringList{"playSounds"});
        QCOMPARE(defaults.object(QStringLiteral("playSounds")), QJsonValue(false));

        // The rename replaced the watched file; later changes are still seen.
        spy.clear();
        writeFile(defaults.filePath(), R"({"playSounds": false, "holdDelay": 1})");
        QVERIFY(spy.wait(10000));
        // playSounds keeps its value false, so only the new key differs.
        QCOMPARE(changedKeys(spy), QStringList{"holdDelay"});

        // Another instance in this process is another writer too.
        spy.clear();
        writer.setValue(QStringLiteral("languageCode"), QStringLiteral("fr"));
        QVERIFY(spy.wait(10000));
        QCOMPARE(changedKeys(spy), QStringList{"languageCode"});
        QCOMPARE(defaults.string(QStringLiteral("languageCode")), QStringLiteral("fr"));
    }

    // Each row holds content that is not a JSON object, down to an empty file.
    void aDamagedFileIsSetAside_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("holdDelay = 1");
        QTest::newRow("cut short") << QByteArray(R"({"holdDelay": 1)");
        QTest::newRow("an array") << QByteArray(R"([{"holdDelay": 1}])");
        QTest::newRow("a text") << QByteArray(R"("holdDelay")");
        QTest::newRow("empty") << QByteArray();
    }

    // Opening a damaged file logs a warning and moves the file aside. Its name becomes
    // settings.json.damaged- followed by eight digits, a dash and six digits, and its bytes stay
    // unchanged. The instance starts with no values.
    void aDamagedFileIsSetAside() {
        QFETCH(QByteArray, content);
        QVERIFY(QDir().mkpath(m_directory));
        const QString path = QDir(m_directory).filePath(QStringLiteral("settings.json"));
        writeFile(path, content);

        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Voxlin: settings file .* is "
                                                               "damaged; moved it to ")));
        UserDefaults defaults(m_directory);
        QVERIFY(!defaults.contains(QStringLiteral("holdDelay")));
        QVERIFY(!QFile::exists(path));
        const QStringList aside =
            QDir(m_directory).entryList({QStringLiteral("settings.json.damaged-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        // Anchored at both ends, so no other suffix is allowed.
        QVERIFY(QRegularExpression(QStringLiteral("^settings\\.json\\.damaged-\\d{8}-\\d{6}$"))
                    .match(aside.first())
                    .hasMatch());
        QCOMPARE(readFile(QDir(m_directory).filePath(aside.first())), content);

        // Writing starts a new file and leaves the damaged one alone.
        defaults.setValue(QStringLiteral("holdDelay"), 0.5);
        QCOMPARE(fileObject(path), (QJsonObject{{"holdDelay", 0.5}}));
        QCOMPARE(readFile(QDir(m_directory).filePath(aside.first())), content);
    }

    // Two damaged files are set aside one after the other, and both must survive with their own
    // contents. Sorting makes the check independent of directory listing order.
    void aSetAsideFileIsNeverReplaced() {
        QVERIFY(QDir().mkpath(m_directory));
        const QString path = QDir(m_directory).filePath(QStringLiteral("settings.json"));
        const QRegularExpression logLine(QStringLiteral("^Voxlin: settings file .* is damaged"));
        // Each pass creates and destroys an instance, and each construction logs once, so the
        // expected message is registered inside the loop.
        for (const char* content : {"first", "second"}) {
            writeFile(path, content);
            QTest::ignoreMessage(QtWarningMsg, logLine);
            UserDefaults defaults(m_directory);
        }
        QStringList contents;
        for (const QString& name :
             QDir(m_directory)
                 .entryList({QStringLiteral("settings.json.damaged-*")}, QDir::Files)) {
            contents << QString::fromLatin1(readFile(QDir(m_directory).filePath(name)));
        }
        contents.sort();
        QCOMPARE(contents, (QStringList{"first", "second"}));
    }

    // With only the owner write bit set, opening for reading should fail. That unreadable file
    // must be handled like a damaged one.
    void anUnreadableFileIsSetAside() {
        QVERIFY(QDir().mkpath(m_directory));
        const QString path = QDir(m_directory).filePath(QStringLiteral("settings.json"));
        writeFile(path, R"({"holdDelay": 1})");
        QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
        // The file declared in the if statement closes at the end of that statement.
        if (QFile file(path); file.open(QIODevice::ReadOnly)) {
            QSKIP("this user reads files regardless of their mode");
        }
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Voxlin: settings file .* is "
                                                               "damaged; moved it to ")));
        UserDefaults defaults(m_directory);
        QVERIFY(!defaults.contains(QStringLiteral("holdDelay")));
        QVERIFY(!QFile::exists(path));
    }

    // setValue must still announce the key and keep the value in memory when the save fails and is
    // logged.
    void aFailedSaveIsLoggedAndTheValueKept() {
        // The folder cannot be created: a plain file stands where its parent should be.
        const QString blocker = QDir(m_paths->configHome()).filePath(QStringLiteral("blocker"));
        writeFile(blocker, "x");
        UserDefaults defaults(QDir(blocker).filePath(QStringLiteral("Voxlin")));
        QSignalSpy spy(&defaults, &UserDefaults::changed);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Voxlin: couldn't save settings")));
        defaults.setValue(QStringLiteral("a"), 1);
        QCOMPARE(changedKeys(spy), QStringList{"a"});
        QCOMPARE(defaults.object(QStringLiteral("a")), QJsonValue(1));
    }

private:
    // Replaced in init before every test.
    std::unique_ptr<SimPaths> m_paths;
    QString m_directory;
};

QTEST_GUILESS_MAIN(UserDefaultsTest)
#include "tst_userdefaults.moc"
