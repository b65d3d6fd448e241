/*
 * Checks WritingPageModel's two-way binding to a real store kept in a temporary directory. Each
 * property reads its settings key, writes that key when set, and emits its notify signal when the
 * store changes underneath. The model choice is held to "extended" and "standard" in both
 * directions: any other stored value reads as "standard", and setting an unknown value writes
 * "standard".
 */
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "service/Settings.h"
#include "service/UserDefaults.h"
#include "window/pages/WritingPageModel.h"

namespace {

// Members are built in declaration order: directory, store, settings, then the model that reads
// them.
struct Fixture {
    QTemporaryDir dir;
    UserDefaults defaults{dir.path()};
    Settings settings{defaults};
    WritingPageModel page{settings};
};

}  // namespace

class TestWritingPageModel : public QObject {
    Q_OBJECT

private slots:
    void startsAtTheStoredDefaults() {
        Fixture f;
        // With nothing stored, cleanup is on, the model is standard, Shift holds, and polish is
        // on.
        QCOMPARE(f.page.cleanupEnabled(), true);
        QCOMPARE(f.page.cleanupModelChoice(), QStringLiteral("standard"));
        QCOMPARE(f.page.shiftToggles(), false);
        QCOMPARE(f.page.polishSelection(), true);
    }

    // Each control writes its key at once, and a change arriving in the store (from the
    // settings sync, say) is announced under the control's property.
    void bindsEachSettingBothWays_data() {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("cleanup") << "cleanupEnabled" << SettingsKey::cleanupEnabled
                                 << QVariant(false);
        QTest::newRow("model") << "cleanupModelChoice" << SettingsKey::cleanupModel
                               << QVariant(QStringLiteral("extended"));
        QTest::newRow("shift") << "shiftToggles" << SettingsKey::shiftTogglesPromptMode
                               << QVariant(true);
        QTest::newRow("polish") << "polishSelection" << SettingsKey::polishSelectionEnabled
                                << QVariant(false);
    }

    void bindsEachSettingBothWays() {
        QFETCH(QString, property);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        Fixture f;
        // The property named in the row is looked up and its notify signal spied, so one test body
        // covers all four controls.
        const QMetaProperty meta = f.page.metaObject()->property(
            f.page.metaObject()->indexOfProperty(qPrintable(property)));
        QSignalSpy notified(&f.page, meta.notifySignal());

        // setProperty returns false for an unknown name, so a misspelled row fails here.
        QVERIFY(f.page.setProperty(qPrintable(property), value));
        QCOMPARE(f.defaults.object(key).toVariant(), value);
        QCOMPARE(notified.size(), 1);

        // Setting the shown value again writes nothing.
        QSignalSpy written(&f.defaults, &UserDefaults::changed);
        QVERIFY(f.page.setProperty(qPrintable(property), value));
        QCOMPARE(written.size(), 0);

        // Each row's value is the opposite of its default (false vs true, extended vs standard),
        // so removing the key must notify and change the shown value.
        f.defaults.remove(key);
        QCOMPARE(notified.size(), 2);
        QVERIFY(f.page.property(qPrintable(property)) != value);
    }

    void modelChoiceReadsOnlyTheTwoValues_data() {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("extended") << QJsonValue("extended") << "extended";
        QTest::newRow("standard") << QJsonValue("standard") << "standard";
        // The check is case-sensitive: "Extended" is not accepted.
        QTest::newRow("other case") << QJsonValue("Extended") << "standard";
        QTest::newRow("unknown") << QJsonValue("turbo") << "standard";
        QTest::newRow("empty") << QJsonValue("") << "standard";
        // A stored number also shows as standard.
        QTest::newRow("not text") << QJsonValue(1) << "standard";
    }

    void modelChoiceReadsOnlyTheTwoValues() {
        QFETCH(QJsonValue, stored);
        QFETCH(QString, shown);
        Fixture f;
        f.defaults.setValue(SettingsKey::cleanupModel, stored);
        QCOMPARE(f.page.cleanupModelChoice(), shown);
        // Choosing "Standard" over whatever was stored leaves exactly "standard".
        f.page.setCleanupModelChoice(QStringLiteral("standard"));
        QCOMPARE(f.defaults.object(SettingsKey::cleanupModel), QJsonValue("standard"));
    }

    void modelChoiceWritesOnlyTheTwoValues() {
        Fixture f;
        f.page.setCleanupModelChoice(QStringLiteral("extended"));
        // "turbo" overwrites the earlier "extended" with "standard" rather than being ignored.
        f.page.setCleanupModelChoice(QStringLiteral("turbo"));
        QCOMPARE(f.defaults.object(SettingsKey::cleanupModel), QJsonValue("standard"));
    }
};

QTEST_GUILESS_MAIN(TestWritingPageModel)
#include "tst_writingpagemodel.moc"
