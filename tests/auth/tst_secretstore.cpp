/*
 * Tests of the secret stores. FileSecretStore keeps entries keyed by service and name in one file
 * that only its owner may access, and leaves no ".new" file after writing. FallbackSecretStore
 * writes to the keyring store and moves to the file store when the keyring reports it is
 * unavailable, warning once. now() unwraps a QCoro task on the spot, which works only because the
 * stores used here finish without suspending. MemorySecretStore's unavailable flag stands for a
 * missing keyring, and a second FallbackSecretStore over the same two stores stands for the next
 * start.
 */
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "MemorySecretStore.h"
#include "auth/FallbackSecretStore.h"
#include "auth/FileSecretStore.h"

namespace {

// The stores used here answer at once, so their tasks are finished when they return.
template <typename T>
T now(QCoro::Task<T> task) {
    // Stays empty if the task suspends, because the inner coroutine fills it only after co_await
    // inner has completed.
    std::optional<T> result;
    // Calling the lambda runs its body until the awaited task suspends; a task that already
    // finished fills out before the call returns.
    [](QCoro::Task<T> inner, std::optional<T>& out) -> QCoro::Task<> {
        out.emplace(co_await inner);
    }(std::move(task), result);
    // qFatal aborts the test run rather than returning some default value.
    if (!result) {
        qFatal("the store did not answer at once");
    }
    return std::move(*result);
}

// Every group and other permission bit. Masking a file's permissions with this and getting none
// proves only the owner has access.
constexpr auto othersMayAccess = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                 QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                 QFileDevice::WriteOther | QFileDevice::ExeOther;

}  // namespace

class SecretStoreTest : public QObject {
    Q_OBJECT
private slots:
    void fileKeepsSecretsForTheUserAlone() {
        QTemporaryDir home;
        // The Voxlin folder does not exist yet, so the first write has to create it.
        const QString path = home.filePath("Voxlin/secrets.json");
        FileSecretStore store(path);
        QVERIFY(now(store.write("app.voxlin", "clientToken", "ct_1")).ok());
        // A write for another service, placed between two writes of the same entry, checks that an
        // overwrite replaces only that entry.
        QVERIFY(now(store.write("other.app", "clientToken", "ct_other")).ok());
        QVERIFY(now(store.write("app.voxlin", "clientToken", "ct_2")).ok());
        QCOMPARE(QFile::permissions(path) & othersMayAccess, QFileDevice::Permissions());
        QVERIFY(!QFile::exists(path + ".new"));

        // A fresh store over the same path proves the values come from the file, not from memory.
        FileSecretStore reopened(path);
        QCOMPARE(*now(reopened.read("app.voxlin", "clientToken")), std::optional<QString>("ct_2"));
        QVERIFY(now(reopened.remove("app.voxlin", "clientToken")).ok());
        // read yields a result around an optional; dereferencing gives the optional, which is
        // nullopt after removal while the other service's entry remains.
        QCOMPARE(*now(reopened.read("app.voxlin", "clientToken")), std::nullopt);
        QCOMPARE(*now(reopened.read("other.app", "clientToken")),
                 std::optional<QString>("ct_other"));
    }

    void fileThatOthersCouldReadIsMadePrivateOnWrite() {
        QTemporaryDir home;
        const QString path = home.filePath("secrets.json");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        // The existing file starts out readable by others.
        QFile::setPermissions(
            path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        FileSecretStore store(path);
        QVERIFY(now(store.write("app.voxlin", "clientToken", "ct_1")).ok());
        // A write tightens the permissions of a file that already existed.
        QCOMPARE(QFile::permissions(path) & othersMayAccess, QFileDevice::Permissions());
    }

    void withoutKeyringTheFileTakesOverWithOneWarning() {
        QTemporaryDir home;
        MemorySecretStore keyring;
        keyring.unavailable = true;
        FileSecretStore file(home.filePath("Voxlin/secrets.json"));
        FallbackSecretStore store(keyring, file);
        // One matching warning is allowed. failOnWarning with .* then fails the test on any other
        // warning, including a second one of this kind.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Voxlin: no keyring is available"));
        QTest::failOnWarning(QRegularExpression(".*"));

        // The file store is still empty, so the read through the fallback gives nullopt.
        QCOMPARE(*now(store.read("app.voxlin", "clientToken")), std::nullopt);
        QVERIFY(now(store.write("app.voxlin", "clientToken", "ct_1")).ok());
        QVERIFY(now(store.write("app.voxlin", "clientToken", "ct_2")).ok());
        QVERIFY(store.usesFallback());
        // The latest value is read straight from the file store, so the fallback's writes landed
        // there.
        QCOMPARE(*now(file.read("app.voxlin", "clientToken")), std::optional<QString>("ct_2"));
        QVERIFY(now(store.remove("app.voxlin", "clientToken")).ok());
        QCOMPARE(*now(file.read("app.voxlin", "clientToken")), std::nullopt);
    }

    // A token written while the keyring was away is the one the next start reads, and the
    // keyring's return takes it over.
    void aPassingKeyringErrorNeverLeavesAnOlderTokenToRead() {
        QTemporaryDir home;
        MemorySecretStore keyring;
        FileSecretStore file(home.filePath("Voxlin/secrets.json"));
        {
            FallbackSecretStore store(keyring, file);
            QVERIFY(now(store.write("app.voxlin", "clientToken", "ct_1")).ok());
            // ct_1 already sits in the keyring; after this switch ct_2 goes to the file.
            keyring.unavailable = true;
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Voxlin: no keyring"));
            QVERIFY(now(store.write("app.voxlin", "clientToken", "ct_2")).ok());
        }
        keyring.unavailable = false;
        // The keyring works again and still holds ct_1, yet this store must read ct_2 from the
        // file.
        FallbackSecretStore nextStart(keyring, file);
        QCOMPARE(*now(nextStart.read("app.voxlin", "clientToken")), std::optional<QString>("ct_2"));
        QVERIFY(now(nextStart.write("app.voxlin", "clientToken", "ct_3")).ok());
        // Writing while the keyring works moves the entry: the copy in the file is removed.
        QCOMPARE(*now(file.read("app.voxlin", "clientToken")), std::nullopt);
        QCOMPARE(*now(keyring.read("app.voxlin", "clientToken")), std::optional<QString>("ct_3"));
        QCOMPARE(*now(nextStart.read("app.voxlin", "clientToken")), std::optional<QString>("ct_3"));
        QVERIFY(now(nextStart.remove("app.voxlin", "clientToken")).ok());
        QCOMPARE(*now(nextStart.read("app.voxlin", "clientToken")), std::nullopt);
    }

    void workingKeyringLeavesNoFile() {
        QTemporaryDir home;
        MemorySecretStore keyring;
        FileSecretStore file(home.filePath("Voxlin/secrets.json"));
        FallbackSecretStore store(keyring, file);
        QVERIFY(now(store.write("app.voxlin", "clientToken", "ct_1")).ok());
        QCOMPARE(*now(store.read("app.voxlin", "clientToken")), std::optional<QString>("ct_1"));
        QVERIFY(!store.usesFallback());
        // With the keyring working, no file was ever created.
        QVERIFY(!QFile::exists(file.filePath()));
    }
};

QTEST_GUILESS_MAIN(SecretStoreTest)
#include "tst_secretstore.moc"
