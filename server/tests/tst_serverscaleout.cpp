// Two service processes on one PostgreSQL database, behind one address, are one service: what
// one takes in, the other serves, and the limits count across both.
#include <QJsonDocument>
#include <QTest>

#include "AppSide.h"
#include "ServerFixture.h"
#include "TestWav.h"
#include "auth/TaskWait.h"

namespace {

const QString email = QStringLiteral("ada@example.com");
const QString password = QStringLiteral("correct horse");

const QList<QPair<QByteArray, QByteArray>> formHeaders{
    {"Clerk-API-Version", "2026-05-12"}, {"Content-Type", "application/x-www-form-urlencoded"}};

}  // namespace

class TstServerScaleOut : public QObject {
    Q_OBJECT

private slots:
    void twoProcessesOnOneDatabaseAreOneService();
};

void TstServerScaleOut::twoProcessesOnOneDatabaseAreOneService() {
    if (!qEnvironmentVariableIsSet("VOXLIN_TEST_POSTGRES")) {
        QSKIP("needs PostgreSQL (tests/with-postgres.sh)");
    }
    ServerFixture first([](ServerConfig& config) { config.signInCreationsPer10s = 3; });
    // The second shares the database, the keys and the public address, as behind one address.
    ServerConfig config = first.config;
    config.port = 0;
    config.publicAddress = QStringLiteral("127.0.0.1:%1").arg(first.server().port());
    ServerLog log(first.dir.filePath(QStringLiteral("second.log")), false);
    Server second(config, first.engines, first.clock, log);
    QString message;
    QVERIFY2(second.start(message), qPrintable(message));
    QCOMPARE(second.publishableKey(), first.server().publishableKey());
    const QString secondUrl = QStringLiteral("http://127.0.0.1:%1").arg(second.port());

    // Signed up and in through the first; transcribed, saved and reported through the second.
    AppSide enrolling(first.server().publishableKey(), first.baseUrl());
    QVERIFY(enrolling.enrol(email, password));
    AppSide app(first.server().publishableKey(), secondUrl);
    QVERIFY(app.signIn(email, password));
    QTemporaryDir scratch;
    const QString recording = scratch.filePath(QStringLiteral("speech.wav"));
    {
        QFile file(recording);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(TestWav::speech(1));
    }
    QCOMPARE(awaitTask(app.backend->transcribe(recording, QString(), {}, std::nullopt)).value(),
             QStringLiteral("scripted transcript"));
    SettingsSynced saved;
    saved.vocabulary = QStringList{QStringLiteral("Voxlin")};
    QVERIFY(awaitTask(app.backend->save(saved)));
    QVERIFY(awaitTask(app.backend->report(QJsonArray{QJsonObject{{"id", "event-1"},
                                                                 {"name", "dictation blocked"},
                                                                 {"at", 1.7e12},
                                                                 {"properties", QJsonObject()}}})));
    QCOMPARE(awaitTask(enrolling.backend->settings()).value(), saved);

    // Sign-ins started from one address count in both processes (a new window first: the
    // ones above count too).
    first.clock.advance(11);
    const auto start = [](AppSide& through, const QString& account) {
        return through
            .send("POST", QStringLiteral("/v1/client/sign_ins?_is_native=1"),
                  "identifier=" + QUrl::toPercentEncoding(account), false, formHeaders)
            .status;
    };
    AppSide viaFirst(first.server().publishableKey(), first.baseUrl());
    AppSide viaSecond(first.server().publishableKey(), secondUrl);
    const QList<int> statuses{start(viaFirst, QStringLiteral("bob@example.com")),
                              start(viaSecond, QStringLiteral("eve@example.com")),
                              start(viaFirst, QStringLiteral("ian@example.com")),
                              start(viaSecond, QStringLiteral("joy@example.com"))};
    QCOMPARE(statuses, QList<int>({200, 200, 200, 429}));
}

QTEST_GUILESS_MAIN(TstServerScaleOut)
#include "tst_serverscaleout.moc"
