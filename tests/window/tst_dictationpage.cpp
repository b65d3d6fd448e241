/*
 * Tests the dictation page model against a real defaults store kept in a temporary directory and a
 * simulated login item, so each test sees what the model writes and what it asks of the desktop.
 * Every test builds a fresh Fixture, acts through the model's setters or writes the defaults
 * directly, then checks the stored value, the model's getters and how many change signals fired.
 * The model reads the login item's status when it is built and again on each appear() call, not on
 * every read, so the login tests call appear() before they judge the switch.
 */
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "platform/sim/SimLoginItem.h"
#include "service/Languages.h"
#include "service/Settings.h"
#include "service/UserDefaults.h"
#include "window/pages/DictationPageModel.h"

namespace {

// Members are built in declaration order: the temporary directory exists before the defaults use
// its path, and the settings and login item exist before the page model that is given them is made
// in the constructor.
struct Fixture {
    QTemporaryDir dir;
    UserDefaults defaults{dir.path()};
    Settings settings{defaults};
    SimLoginItem loginItem;
    std::unique_ptr<DictationPageModel> page;

    // The status is set on the simulated login item before the model exists, so the model starts
    // from it; a RequiresApproval start already shows the switch on before any appear().
    explicit Fixture(LoginItem::Status status = LoginItem::Status::NotRegistered) {
        loginItem.state = status;
        page = std::make_unique<DictationPageModel>(settings, loginItem);
    }
};

// The exact note shown while the desktop waits for the user's approval; it is compared as a whole,
// so any change to the model's wording must be made here too.
const QString approvalNote = QStringLiteral("Allow Voxlin in Settings to finish turning this on.");

}  // namespace

// Lets LoginItem::Status serve as a QTest data column, as openAtLogin_data needs.
Q_DECLARE_METATYPE(LoginItem::Status)

class DictationPageTest : public QObject {
    Q_OBJECT
private slots:
    // Slider values are stored on steps of 0.05 from 0.15 to 1.0. For example, 0.33 lies 0.03
    // above 0.30 and 0.02 below 0.35, so it goes up; 0.324 lies 0.024 above 0.30 and 0.026 below
    // 0.35, so it goes down. The label always shows two decimals and " s".
    void holdDelayIsStoredInSteps_data() {
        QTest::addColumn<double>("slider");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("label");
        QTest::newRow("0.33 rounds up") << 0.33 << 0.35 << "0.35 s";
        QTest::newRow("0.324 rounds down") << 0.324 << 0.3 << "0.30 s";
        QTest::newRow("lowest") << 0.15 << 0.15 << "0.15 s";
        QTest::newRow("highest") << 1.0 << 1.0 << "1.00 s";
        QTest::newRow("0.61 to 0.6") << 0.61 << 0.6 << "0.60 s";
    }

    // The default reads "0.30 s" before the change. A single set must store the rounded step,
    // return it from the getter, show it in the label and emit holdDelayChanged exactly once.
    void holdDelayIsStoredInSteps() {
        QFETCH(double, slider);
        QFETCH(double, stored);
        QFETCH(QString, label);
        Fixture f;
        QCOMPARE(f.page->holdDelayText(), QStringLiteral("0.30 s"));
        QSignalSpy changed(f.page.get(), &DictationPageModel::holdDelayChanged);
        f.page->setHoldDelay(slider);
        QCOMPARE(f.defaults.object(SettingsKey::holdDelay).toDouble(), stored);
        QCOMPARE(f.page->holdDelay(), stored);
        QCOMPARE(f.page->holdDelayText(), label);
        QCOMPARE(changed.size(), 1);
    }

    // Writing the defaults directly, as another part of the program would, must still reach the
    // page: each write emits its change signal once. The delay 0.42 lies between steps, yet it is
    // shown as stored and not rounded.
    void storedValuesFromElsewhereShowAsTheyAre() {
        Fixture f;
        QSignalSpy delay(f.page.get(), &DictationPageModel::holdDelayChanged);
        QSignalSpy sounds(f.page.get(), &DictationPageModel::playSoundsChanged);
        f.defaults.setValue(SettingsKey::holdDelay, 0.42);
        f.defaults.setValue(SettingsKey::playSounds, false);
        QCOMPARE(f.page->holdDelayText(), QStringLiteral("0.42 s"));
        QVERIFY(!f.page->playSounds());
        QCOMPARE(delay.size(), 1);
        QCOMPARE(sounds.size(), 1);
        f.page->setPlaySounds(true);
        QCOMPARE(f.defaults.object(SettingsKey::playSounds), QJsonValue(true));
    }

    // Options run "Detect automatically" with an empty value, then a separator entry, then
    // Languages::all() in its own order, so the count is all().size() + 2. A stored code outside
    // that list adds one "Other (code)" entry at the end.
    void languagePicker() {
        Fixture f;
        // Rebuilt on each call, since languageOptions changes whenever the stored code does.
        auto labels = [&] {
            QStringList result;
            for (const QVariant& option : f.page->languageOptions()) {
                result << option.toMap().value("label").toString();
            }
            return result;
        };
        const QVariantList options = f.page->languageOptions();
        QCOMPARE(options.size(), Languages::all().size() + 2);
        QCOMPARE(options.at(0).toMap().value("label").toString(), "Detect automatically");
        QCOMPARE(options.at(0).toMap().value("value").toString(), QString());
        QVERIFY(options.at(1).toMap().value("separator").toBool());
        QCOMPARE(options.at(2).toMap().value("value").toString(), Languages::all().first().code);
        QCOMPARE(f.page->languageSubtitle(),
                 "Detected as you speak, even when you switch languages.");

        // A code set on another machine stays visible and selected.
        QSignalSpy changed(f.page.get(), &DictationPageModel::languageCodeChanged);
        // A code outside Languages::all() is written straight to the defaults. The model emits
        // languageCodeChanged once, adds a last option for the code and selects it, and the
        // subtitle switches because the code is no longer empty.
        f.defaults.setValue(SettingsKey::languageCode, QStringLiteral("tlh"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(labels().last(), "Other (tlh)");
        QCOMPARE(f.page->languageOptions().last().toMap().value("value").toString(), "tlh");
        QCOMPARE(f.page->languageCode(), "tlh");
        QCOMPARE(f.page->languageSubtitle(), "Pick a language if detection ever gets yours wrong.");

        // An offered code needs no extra item.
        f.page->setLanguageCode(Languages::all().last().code);
        QVERIFY(!labels().last().startsWith("Other ("));
        QCOMPARE(f.page->languageOptions().size(), Languages::all().size() + 2);

        // Detecting automatically is stored as the empty text, not as a missing key.
        f.page->setLanguageCode(QString());
        QCOMPARE(f.defaults.object(SettingsKey::languageCode), QJsonValue(QString()));
    }

    // Each row gives the starting status, the reason the simulated login item should fail with
    // (empty means success), the switch's new position, and the expected status, switch and note
    // afterwards. On failure the status is unchanged, the switch goes back to where it was, and
    // the note is "Couldn't change this." followed by the reason with its first letter
    // upper-cased.
    void openAtLogin_data() {
        QTest::addColumn<LoginItem::Status>("initial");
        QTest::addColumn<QString>("failWith");
        QTest::addColumn<bool>("turnOn");
        QTest::addColumn<LoginItem::Status>("status");
        QTest::addColumn<bool>("switchShows");
        QTest::addColumn<QString>("note");
        using S = LoginItem::Status;
        QTest::newRow("turning on registers")
            << S::NotRegistered << "" << true << S::Enabled << true << "";
        QTest::newRow("turning off unregisters")
            << S::Enabled << "" << false << S::NotRegistered << false << "";
        QTest::newRow("off while awaiting approval unregisters and drops the note")
            << S::RequiresApproval << "" << false << S::NotRegistered << false << "";
        QTest::newRow("a failed registration leaves the switch off")
            << S::NotRegistered << "Read-only file system" << true << S::NotRegistered << false
            << "Couldn't change this. Read-only file system";
        QTest::newRow("a reason in lower case starts the second sentence")
            << S::NotRegistered << "cannot create /home/ada/.config/autostart" << true
            << S::NotRegistered << false
            << "Couldn't change this. Cannot create /home/ada/.config/autostart";
        QTest::newRow("a failed removal leaves the switch on")
            << S::Enabled << "Permission denied" << false << S::Enabled << true
            << "Couldn't change this. Permission denied";
    }

    // appear() loads the starting status; every row turns the switch to the opposite of its start,
    // which the first comparison checks. ignoreMessage both silences the failure warning and fails
    // the test if that warning never appears.
    void openAtLogin() {
        QFETCH(LoginItem::Status, initial);
        QFETCH(QString, failWith);
        QFETCH(bool, turnOn);
        QFETCH(LoginItem::Status, status);
        QFETCH(bool, switchShows);
        QFETCH(QString, note);
        Fixture f(initial);
        f.page->appear();
        QCOMPARE(f.page->launchAtLogin(), !turnOn);
        f.loginItem.failWith = failWith;
        QSignalSpy switched(f.page.get(), &DictationPageModel::launchAtLoginChanged);
        if (!failWith.isEmpty()) {
            QTest::ignoreMessage(QtWarningMsg,
                                 qPrintable("Voxlin: launch at login change failed: " + failWith));
        }
        f.page->setLaunchAtLogin(turnOn);
        QCOMPARE(f.loginItem.state, status);
        QCOMPARE(f.page->launchAtLogin(), switchShows);
        QCOMPARE(f.page->loginItemNote(), note);
        // A switch bound to the model hears it flip back after a failure.
        QCOMPARE(switched.size(), failWith.isEmpty() ? 1 : 2);
    }

    // While approval is pending the switch shows on, and after appear() the note explains why.
    // openLoginItems must ask the login item once to open the desktop's settings, which
    // settingsOpened counts.
    void approvalIsExplainedWithAWayToTheSettings() {
        Fixture f(LoginItem::Status::RequiresApproval);
        QVERIFY(f.page->launchAtLogin());
        f.page->appear();
        QCOMPARE(f.page->loginItemNote(), approvalNote);
        f.page->openLoginItems();
        QCOMPARE(f.loginItem.settingsOpened, 1);
        // Granted meanwhile: coming back on screen drops the note.
        f.loginItem.state = LoginItem::Status::Enabled;
        f.page->appear();
        QVERIFY(f.page->loginItemNote().isEmpty());
        QVERIFY(f.page->launchAtLogin());
    }

    // A status changed outside the program is not seen until appear(). After that, setting the
    // switch to its current value must not call the login item; if it did, the set failure reason
    // would leave a note.
    void theDesktopIsReadAgainOnEachAppearance() {
        Fixture f;
        f.loginItem.state = LoginItem::Status::Enabled;  // changed outside the program
        QVERIFY(!f.page->launchAtLogin());
        f.page->appear();
        QVERIFY(f.page->launchAtLogin());
        // Turning on what is already on asks nothing of the desktop.
        f.loginItem.failWith = QStringLiteral("must not be asked");
        f.page->setLaunchAtLogin(true);
        QVERIFY(f.page->loginItemNote().isEmpty());
    }

    // The simulated desktop calls the hold key "Alt", and all three texts must use that name.
    void keyNamesAreThisDesktops() {
        Fixture f;
        QCOMPARE(f.page->holdKeyLabel(), "Alt");
        QCOMPARE(f.page->holdToTalkSubtitle(),
                 "Hold Alt by itself, speak, then let go to insert the text.");
        QCOMPARE(f.page->delaySubtitle(), "How long to hold Alt before recording starts.");
    }
};

// The model needs no window, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(DictationPageTest)
#include "tst_dictationpage.moc"
