// The login item as an XDG autostart entry: written, read back by GLib the way desktops
// read it, hidden, and removed.
#include <glib.h>

#include <QTemporaryDir>
#include <QTest>

#include "platform/Paths.h"
#include "platform/linux/XdgAutostartItem.h"

namespace {

// Puts the config, data and state homes under one temporary directory, so each test's entry lands
// in its own root's config/autostart.
class TemporaryPaths : public Paths {
public:
    explicit TemporaryPaths(const QString& root) : m_root(root) {}
    QString configHome() const override { return m_root + QStringLiteral("/config"); }
    QString dataHome() const override { return m_root + QStringLiteral("/data"); }
    QString stateHome() const override { return m_root + QStringLiteral("/state"); }
    QString temporaryDirectory() const override { return m_root; }

private:
    QString m_root;
};

// The program and arguments a desktop runs for the entry: GLib's key-file reading (string
// escapes), then its shell-style word splitting (quotes), then the %% field code.
QStringList execArguments(const QString& entryPath) {
    // Any failure along the way, an unreadable file, a missing Exec key or unbalanced quotes,
    // leaves the list empty, so the comparison with the expected arguments fails.
    GKeyFile* file = g_key_file_new();
    QStringList arguments;
    if (g_key_file_load_from_file(file, entryPath.toUtf8().constData(), G_KEY_FILE_NONE, nullptr)) {
        gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
        gchar** argv = nullptr;
        if (exec && g_shell_parse_argv(exec, nullptr, &argv, nullptr)) {
            for (gchar** word = argv; *word; ++word) {
                // Replacing %% after splitting undoes the field-code escape: a word read as
                // /tmp/100%%u comes back as /tmp/100%u.
                arguments << QString::fromUtf8(*word).replace(QStringLiteral("%%"),
                                                              QStringLiteral("%"));
            }
            // g_shell_parse_argv allocates the vector; g_strfreev frees it together with each
            // word.
            g_strfreev(argv);
        }
        g_free(exec);
    }
    g_key_file_free(file);
    return arguments;
}

}  // namespace

class TestXdgAutostartItem : public QObject {
    Q_OBJECT

private slots:
    void registersAndUnregisters();
    void execRunsTheExecutableAsIs_data();
    void execRunsTheExecutableAsIs();
    void hiddenEntryIsNotRegistered();
    void withoutApplicationIdNothingIsWritten();
    void unwritablePathIsRefused();
};

void TestXdgAutostartItem::registersAndUnregisters() {
    QTemporaryDir root;
    TemporaryPaths paths(root.path());
    XdgAutostartItem item(paths, QStringLiteral("org.example.Voxlin"),
                          QStringLiteral("/usr/bin/voxlin"), QStringLiteral("Voxlin"));
    // The file name is the application id plus .desktop in the config home's autostart folder.
    QCOMPARE(item.entryPath(), root.path() + "/config/autostart/org.example.Voxlin.desktop");
    QCOMPARE(item.status(), LoginItem::Status::NotRegistered);

    QString error;
    QVERIFY2(item.registerItem(&error), qPrintable(error));
    QCOMPARE(item.status(), LoginItem::Status::Enabled);
    // The executable must come back as the only argument, with no field codes or extra words.
    QCOMPARE(execArguments(item.entryPath()), QStringList{QStringLiteral("/usr/bin/voxlin")});
    // Reads the entry again with GLib to check the Type and Name keys alongside Exec.
    GKeyFile* file = g_key_file_new();
    QVERIFY(g_key_file_load_from_file(file, item.entryPath().toUtf8().constData(), G_KEY_FILE_NONE,
                                      nullptr));
    gchar* type = g_key_file_get_string(file, "Desktop Entry", "Type", nullptr);
    gchar* name = g_key_file_get_string(file, "Desktop Entry", "Name", nullptr);
    QCOMPARE(QByteArray(type), QByteArray("Application"));
    QCOMPARE(QByteArray(name), QByteArray("Voxlin"));
    g_free(type);
    g_free(name);
    g_key_file_free(file);

    // Registering again rewrites the entry; removing it twice is no error.
    QVERIFY(item.registerItem(&error));
    QVERIFY(item.unregisterItem(&error));
    QVERIFY(!QFileInfo::exists(item.entryPath()));
    QCOMPARE(item.status(), LoginItem::Status::NotRegistered);
    QVERIFY(item.unregisterItem(&error));
}

// Paths with characters that desktop entries escape in different layers, key-file backslashes,
// shell quoting and % field codes; each must come back unchanged as one argument.
void TestXdgAutostartItem::execRunsTheExecutableAsIs_data() {
    QTest::addColumn<QString>("executable");
    QTest::newRow("plain") << QStringLiteral("/opt/voxlin/bin/voxlin");
    QTest::newRow("spaces") << QStringLiteral("/home/a b/My Apps/voxlin");
    QTest::newRow("shell characters") << QStringLiteral("/tmp/x;rm -rf ~|&<>*?#()'/voxlin");
    QTest::newRow("quotes and dollars") << QStringLiteral("/tmp/\"q\"/$HOME/`id`/voxlin");
    QTest::newRow("backslashes") << QStringLiteral("/tmp/back\\slash\\\\two/voxlin");
    QTest::newRow("percent") << QStringLiteral("/tmp/100%u/%%f/voxlin");
    QTest::newRow("unicode") << QStringLiteral("/tmp/diktat-äöü-日本/voxlin");
}

void TestXdgAutostartItem::execRunsTheExecutableAsIs() {
    QFETCH(QString, executable);
    QTemporaryDir root;
    TemporaryPaths paths(root.path());
    XdgAutostartItem item(paths, QStringLiteral("voxlin"), executable, QStringLiteral("Voxlin"));
    QString error;
    QVERIFY2(item.registerItem(&error), qPrintable(error));
    QCOMPARE(execArguments(item.entryPath()), QStringList{executable});
}

void TestXdgAutostartItem::hiddenEntryIsNotRegistered() {
    QTemporaryDir root;
    TemporaryPaths paths(root.path());
    XdgAutostartItem item(paths, QStringLiteral("voxlin"), QStringLiteral("/usr/bin/voxlin"),
                          QStringLiteral("Voxlin"));
    QString error;
    QVERIFY(item.registerItem(&error));
    // What a desktop's startup settings do to switch an entry off without deleting it.
    QFile file(item.entryPath());
    QVERIFY(file.open(QIODevice::Append));
    file.write("Hidden=true\n");
    file.close();
    // A Hidden=true key makes status report the entry as not registered even though the file still
    // exists.
    QCOMPARE(item.status(), LoginItem::Status::NotRegistered);
    // Registering again must switch it back on despite the key.
    QVERIFY(item.registerItem(&error));
    QCOMPARE(item.status(), LoginItem::Status::Enabled);
}

void TestXdgAutostartItem::withoutApplicationIdNothingIsWritten() {
    QTemporaryDir root;
    TemporaryPaths paths(root.path());
    XdgAutostartItem item(paths, QString(), QStringLiteral("/usr/bin/voxlin"),
                          QStringLiteral("Voxlin"));
    // With no application id there is no entry to name, so status is NotFound rather than
    // NotRegistered.
    QCOMPARE(item.status(), LoginItem::Status::NotFound);
    QString error;
    QVERIFY(!item.registerItem(&error));
    QVERIFY(!error.isEmpty());
    // Failure leaves no trace: not even the autostart folder is created.
    QVERIFY(!QDir(paths.configHome() + QStringLiteral("/autostart")).exists());
}

void TestXdgAutostartItem::unwritablePathIsRefused() {
    QTemporaryDir root;
    TemporaryPaths paths(root.path());
    // A newline would end the Exec line and start a key of its own.
    XdgAutostartItem item(paths, QStringLiteral("voxlin"),
                          QStringLiteral("/tmp/evil\nExec=/bin/sh"), QStringLiteral("Voxlin"));
    QString error;
    // Registering must fail with a message and write no file.
    QVERIFY(!item.registerItem(&error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFileInfo::exists(item.entryPath()));
}

QTEST_GUILESS_MAIN(TestXdgAutostartItem)
#include "tst_xdgautostartitem.moc"
