// The paste chord through the desktop portal's remote desktop, against a scripted portal on the
// session's bus: the consent flow, the stored consent, refusals, and the keys of each chord.
#include <xkbcommon/xkbcommon-keysyms.h>

#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "FakePortal.h"
#include "platform/wayland/PortalRemoteKeyboard.h"
#include "platform/wayland/PortalTokenStore.h"

namespace {

// A token store kept only in memory: load returns whatever save last stored. The tests also write
// token directly, to act as a consent stored by an earlier run.
class MemoryTokens : public PortalTokenStore {
public:
    QString token;
    QString load() const override { return token; }
    void save(const QString& value) override { token = value; }
};

using State = PortalRemoteKeyboard::State;
using Keys = QList<std::pair<int, uint>>;

}  // namespace

class TestPortalRemoteKeyboard : public QObject {
    Q_OBJECT

    MemoryTokens tokens;
    // The keyboard reads this through the lambda in keyboard() each time it asks, so a change made
    // after the keyboard is built still reaches later chords.
    QString appId = QStringLiteral("org.gnome.TextEditor");

    // Every keyboard uses the session bus and shares the test's single token store. That is how a
    // second keyboard in the same test sees the first one's token.
    std::unique_ptr<PortalRemoteKeyboard> keyboard() {
        return std::make_unique<PortalRemoteKeyboard>(QDBusConnection::sessionBus(), tokens,
                                                      [this] { return appId; });
    }

    // A keyboard whose user consented in the dialog.
    std::unique_ptr<PortalRemoteKeyboard> readyKeyboard() {
        // The keyboard is settled once its state leaves unknown and asking. Callers still check
        // the state, because refused, idle and absent count as settled too.
        auto keys = keyboard();
        keys->requestAccess();
        if (!QTest::qWaitFor([&] {
                return keys->state() != State::unknown && keys->state() != State::asking;
            })) {
            // qWaitFor timed out, which the callers' QVERIFY(keys) turns into a failure.
            return nullptr;
        }
        return keys;
    }

private slots:
    // This runs before every test function and every data row, so no stored token or changed app
    // id carries over.
    void init() {
        tokens.token.clear();
        appId = QStringLiteral("org.gnome.TextEditor");
    }

    void consentReachesReadyAndTheNextStartRestoresIt() {
        FakePortal portal({});
        QVERIFY(portal.isServing());
        // With holdStart set, the portal does not answer Start until answerStart is called. That
        // keeps the keyboard in asking, which is what lets the next lines check behaviour while
        // the dialog is open.
        portal.holdStart = true;
        portal.startResults.insert(QStringLiteral("restore_token"), QStringLiteral("first"));
        auto keys = keyboard();
        QSignalSpy ready(keys.get(), &PortalRemoteKeyboard::readyChanged);
        keys->requestAccess();
        // The dialog is open: nothing waits for it, and no chord goes out yet.
        QTRY_COMPARE(portal.callsTo(QStringLiteral("Start")).size(), 1);
        QCOMPARE(keys->state(), State::asking);
        QVERIFY(!keys->postChord(KeySynthesizer::Chord::Paste));
        // A second request while still asking must not create another session. The exact call list
        // checked below proves it.
        keys->requestAccess();  // asked twice: still one session
        portal.answerStart();
        QTRY_COMPARE(keys->state(), State::granted);
        QCOMPARE(ready.size(), 1);
        // The single readyChanged carries true as its first argument.
        QCOMPARE(ready.at(0).at(0).toBool(), true);

        QStringList methods;
        for (const FakePortal::Call& call : portal.calls) {
            methods << call.method;
        }
        QCOMPARE(methods, (QStringList{"RemoteDesktop.CreateSession", "RemoteDesktop.SelectDevices",
                                       "RemoteDesktop.Start"}));
        const QVariantMap select = portal.callsTo(QStringLiteral("SelectDevices")).at(0).options;
        QCOMPARE(select.value("types").toUInt(), 1u);
        QCOMPARE(select.value("persist_mode").toUInt(), 2u);
        // The first run has an empty store, so it sends no restore_token.
        QVERIFY(!select.contains("restore_token"));
        QCOMPARE(tokens.token, QStringLiteral("first"));

        // Quitting closes the session; the next run hands in the token and keeps the new one.
        const QString firstSession = portal.session(QStringLiteral("RemoteDesktop"));
        // Destroying the keyboard is what closes its session on the portal.
        keys.reset();
        QTRY_VERIFY(portal.closed.contains(firstSession));
        portal.holdStart = false;
        portal.startResults.insert(QStringLiteral("restore_token"), QStringLiteral("second"));
        // The second run is not held: it goes straight to granted, hands in the token from the
        // first run, and stores the new one.
        keys = readyKeyboard();
        QVERIFY(keys);
        QCOMPARE(keys->state(), State::granted);
        QCOMPARE(
            portal.callsTo(QStringLiteral("SelectDevices")).at(1).options.value("restore_token"),
            QVariant(QStringLiteral("first")));
        QCOMPARE(tokens.token, QStringLiteral("second"));
        QVERIFY2(portal.rejected.isEmpty(), qPrintable(portal.rejected.join(u'\n')));
    }

    void aPortalWithoutPersistenceGetsNoToken() {
        // Debian 12's portal: version 1 of the interface knows no persist_mode or tokens.
        FakePortal::Offers offers;
        // Version 1 of the remote desktop interface.
        offers.remoteDesktopVersion = 1;
        FakePortal portal(offers);
        QVERIFY(portal.isServing());
        // A stored token must survive untouched when the portal cannot use it.
        tokens.token = QStringLiteral("kept");
        auto keys = readyKeyboard();
        QVERIFY(keys);
        QCOMPARE(keys->state(), State::granted);
        const QVariantMap select = portal.callsTo(QStringLiteral("SelectDevices")).at(0).options;
        QVERIFY(!select.contains("persist_mode"));
        QVERIFY(!select.contains("restore_token"));
        QCOMPARE(tokens.token, QStringLiteral("kept"));
    }

    // Each row makes one method answer with the given response and reports the given devices from
    // Start, starting from a stored token of "old". When Start fails, or when it grants devices 2
    // instead of 1, the token ends up empty. A refusal at SelectDevices or CreateSession leaves it
    // as "old". Response 2 leads to idle rather than refused.
    void refusalsLeaveNoSession_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<uint>("response");
        QTest::addColumn<uint>("devices");
        QTest::addColumn<State>("state");
        QTest::addColumn<QString>("tokenAfter");  // the stored token was "old"
        QTest::newRow("dialog cancelled") << "Start" << 1u << 1u << State::refused << "";
        QTest::newRow("keyboard unticked") << "Start" << 0u << 2u << State::refused << "";
        QTest::newRow("dialog ended otherwise") << "Start" << 2u << 1u << State::idle << "";
        QTest::newRow("devices refused") << "SelectDevices" << 1u << 1u << State::refused << "old";
        QTest::newRow("no session") << "CreateSession" << 2u << 1u << State::idle << "old";
    }

    // Whatever the refusal, the keyboard must not be ready and must send no chord. Any session the
    // portal created must be closed, and a later request with the normal answers must reach
    // granted.
    void refusalsLeaveNoSession() {
        QFETCH(QString, method);
        QFETCH(uint, response);
        QFETCH(uint, devices);
        QFETCH(State, state);
        QFETCH(QString, tokenAfter);
        FakePortal portal({});
        QVERIFY(portal.isServing());
        portal.responses.insert(method, response);
        portal.startResults.insert(QStringLiteral("devices"), devices);
        tokens.token = QStringLiteral("old");
        auto keys = readyKeyboard();
        QVERIFY(keys);
        QCOMPARE(keys->state(), state);
        QVERIFY(!keys->isReady());
        QVERIFY(!keys->postChord(KeySynthesizer::Chord::Paste));
        QCOMPARE(tokens.token, tokenAfter);
        const QString session = portal.session(QStringLiteral("RemoteDesktop"));
        // When CreateSession is the method that failed, no session exists and there is nothing to
        // check.
        if (!session.isEmpty()) {
            QTRY_VERIFY(portal.closed.contains(session));
        }
        // Asking again is allowed: the user may change their mind.
        portal.responses.clear();
        // Put devices back to 1, because rows such as keyboard unticked set it to 2.
        portal.startResults.insert(QStringLiteral("devices"), 1u);
        keys->requestAccess();
        QTRY_COMPARE(keys->state(), State::granted);
        // No key event reached the portal, either during the refusal or on the way to the retry's
        // grant.
        QVERIFY(portal.keys.isEmpty());
    }

    void nothingToAskWithoutAPortalKeyboard_data() {
        QTest::addColumn<bool>("remoteDesktop");
        QTest::addColumn<uint>("deviceTypes");
        QTest::newRow("no remote desktop (wlroots)") << false << 0u;
        QTest::newRow("pointer only") << true << 2u;
    }

    // Both rows lead to absent without a single portal call, whether the portal has no remote
    // desktop or offers only device type 2.
    void nothingToAskWithoutAPortalKeyboard() {
        QFETCH(bool, remoteDesktop);
        QFETCH(uint, deviceTypes);
        FakePortal::Offers offers;
        offers.remoteDesktop = remoteDesktop;
        offers.deviceTypes = deviceTypes;
        FakePortal portal(offers);
        QVERIFY(portal.isServing());
        auto keys = readyKeyboard();
        QVERIFY(keys);
        QCOMPARE(keys->state(), State::absent);
        QVERIFY(portal.calls.isEmpty());
        QVERIFY(!keys->postChord(KeySynthesizer::Chord::Paste));
    }

    // Each pair is a keysym and a state. A chord presses its modifiers and then its key, and
    // releases them in reverse order. For foot, Shift is added to the paste chord, so that row
    // sends six events instead of four.
    void chordsPressAndReleaseInOrder_data() {
        QTest::addColumn<QString>("app");
        QTest::addColumn<KeySynthesizer::Chord>("chord");
        QTest::addColumn<Keys>("expected");
        QTest::newRow("paste in an editor")
            << "org.gnome.TextEditor" << KeySynthesizer::Chord::Paste
            << Keys{{XKB_KEY_Control_L, 1}, {XKB_KEY_v, 1}, {XKB_KEY_v, 0}, {XKB_KEY_Control_L, 0}};
        QTest::newRow("copy in an editor")
            << "org.kde.kate" << KeySynthesizer::Chord::Copy
            << Keys{{XKB_KEY_Control_L, 1}, {XKB_KEY_c, 1}, {XKB_KEY_c, 0}, {XKB_KEY_Control_L, 0}};
        QTest::newRow("paste in foot")
            << "foot" << KeySynthesizer::Chord::Paste
            << Keys{{XKB_KEY_Control_L, 1}, {XKB_KEY_Shift_L, 1}, {XKB_KEY_v, 1},
                    {XKB_KEY_v, 0},         {XKB_KEY_Shift_L, 0}, {XKB_KEY_Control_L, 0}};
    }

    void chordsPressAndReleaseInOrder() {
        QFETCH(QString, app);
        QFETCH(KeySynthesizer::Chord, chord);
        QFETCH(Keys, expected);
        FakePortal portal({});
        QVERIFY(portal.isServing());
        auto keys = readyKeyboard();
        QVERIFY(keys);
        QCOMPARE(keys->state(), State::granted);
        // The app id changes only after access is granted, so the chord is chosen when it is
        // posted.
        appId = app;
        QVERIFY(keys->postChord(chord));
        QTRY_COMPARE(portal.keys.size(), expected.size());
        QCOMPARE(portal.keys, expected);
        QVERIFY2(portal.rejected.isEmpty(), qPrintable(portal.rejected.join(u'\n')));
    }

    // When the desktop closes the session, the keyboard drops to idle and emits
    // readyChanged(false) once. It then refuses chords until a new request opens a second session.
    void aSessionTheDesktopClosesEndsTheChords() {
        FakePortal portal({});
        QVERIFY(portal.isServing());
        auto keys = readyKeyboard();
        QVERIFY(keys);
        QCOMPARE(keys->state(), State::granted);
        QSignalSpy ready(keys.get(), &PortalRemoteKeyboard::readyChanged);
        portal.closeSession(portal.session(QStringLiteral("RemoteDesktop")));
        QTRY_COMPARE(keys->state(), State::idle);
        QCOMPARE(ready.size(), 1);
        QCOMPARE(ready.at(0).at(0).toBool(), false);
        QVERIFY(!keys->postChord(KeySynthesizer::Chord::Paste));
        keys->requestAccess();
        QTRY_COMPARE(keys->state(), State::granted);
        QCOMPARE(portal.callsTo(QStringLiteral("CreateSession")).size(), 2);
        QVERIFY(keys->postChord(KeySynthesizer::Chord::Paste));
        // Four events, the editor paste chord from the rows above, since init reset the app id to
        // the editor.
        QTRY_COMPARE(portal.keys.size(), 4);
        QVERIFY2(portal.rejected.isEmpty(), qPrintable(portal.rejected.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestPortalRemoteKeyboard)
#include "tst_portalremotekeyboard.moc"
