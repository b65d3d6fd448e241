/*
 * Builds two folders of desktop entry files in a temporary directory and checks
 * XdgInstalledApplications, which is given the user folder before the system folder. One test
 * checks the listing of shown applications and another looks up single ids. initTestCase writes
 * all files once. Each test builds its own instance with a locale, en_GB for the list and de_DE
 * for lookups, so the localised name is picked per instance.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/linux/XdgInstalledApplications.h"

namespace {

// Missing parent folders are made first, for entries in subfolders such as kde/; a failed open
// ends only this helper.
void write(const QString& path, const QByteArray& contents) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// Prefixes a minimal application header, with Type=Application and an Exec line, to the given
// extra keys.
QByteArray entry(const QByteArray& extra) {
    return "[Desktop Entry]\nType=Application\nExec=x\n" + extra;
}

}  // namespace

// Two application folders: the user's first, then the system's.
class TestXdgInstalledApplications : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_user;
    QString m_system;

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_user = m_dir.filePath(QStringLiteral("user"));
        m_system = m_dir.filePath(QStringLiteral("system"));
        write(m_system + "/org.gnome.TextEditor.desktop",
              entry("Name=Text Editor\nName[de]=Texteditor\nIcon=org.gnome.TextEditor\n"
                    "[Desktop Action new]\nName=New Window\n"));
        // In the file, "\s" is a desktop-entry escape for a space, read back as "GNU Image
        // Manipulation".
        write(m_system + "/gimp.desktop",
              entry("Name=GNU\\sImage Manipulation\nIcon=/opt/gimp.png\n"));
        // A file in a subfolder gets the id "kde-dolphin", with the folder joined to the name by
        // '-'.
        write(m_system + "/kde/dolphin.desktop", entry("Name=Dolphin\n"));
        write(m_system + "/helper.desktop", entry("Name=Helper\nNoDisplay=true\n"));
        write(m_system + "/removed.desktop", entry("Name=Removed\n"));
        // Type=Link is not an application, so this file is never listed or found.
        write(m_system + "/folder.desktop", "[Desktop Entry]\nType=Link\nName=Folder\n");
        write(m_system + "/firefox.desktop", entry("Name=System Firefox\n"));
        // With no Name key, the listed name falls back to the id "nameless".
        write(m_system + "/nameless.desktop", entry(""));
        // A file without the .desktop suffix is ignored.
        write(m_system + "/notes.txt", "Name=Not an entry\n");
        // The user's copies win over the system's.
        write(m_user + "/firefox.desktop", entry("Name=Firefox\nIcon=firefox\n"));
        write(m_user + "/removed.desktop", entry("Name=Removed\nHidden=true\n"));
    }

    // Sorting ignores case, so "nameless" falls between "GNU…" and "Text Editor". Helper
    // (NoDisplay), Removed (hidden by the user copy), the link and the .txt file are left out.
    // en_GB has no Name[] entry, so plain Name is used, and a missing Icon lists as empty.
    void listsShownApplicationsByName() {
        const XdgInstalledApplications apps({m_user, m_system}, QStringLiteral("en_GB"));
        QStringList rows;
        for (const auto& app : apps.applications()) {
            rows << app.id + '|' + app.name + '|' + app.icon;
        }
        QCOMPARE(rows,
                 (QStringList{"kde-dolphin|Dolphin|", "firefox|Firefox|firefox",
                              "gimp|GNU Image Manipulation|/opt/gimp.png", "nameless|nameless|",
                              "org.gnome.TextEditor|Text Editor|org.gnome.TextEditor"}));
    }

    void looksUpOneById_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");  // empty: not installed
        QTest::newRow("localised") << "org.gnome.TextEditor"
                                   << "Texteditor";
        QTest::newRow("user copy wins") << "firefox"
                                        << "Firefox";
        QTest::newRow("in a subfolder") << "kde-dolphin"
                                        << "Dolphin";
        // NoDisplay only keeps an entry out of the list; looking it up by id still finds it.
        QTest::newRow("kept out of menus") << "helper"
                                           << "Helper";
        // The user's copy with Hidden=true hides the system entry of the same id.
        QTest::newRow("hidden by the user") << "removed"
                                            << "";
        QTest::newRow("not an application") << "folder"
                                            << "";
        QTest::newRow("unknown") << "com.example.gone"
                                 << "";
        // An empty id finds nothing.
        QTest::newRow("empty") << ""
                               << "";
    }

    void looksUpOneById() {
        QFETCH(QString, id);
        QFETCH(QString, name);
        // de_DE picks Name[de], so the text editor reads "Texteditor".
        const XdgInstalledApplications apps({m_user, m_system}, QStringLiteral("de_DE"));
        const auto app = apps.application(id);
        QCOMPARE(app.has_value(), !name.isEmpty());
        if (app) {
            QCOMPARE(app->id, id);
            QCOMPARE(app->name, name);
        }
    }
};

QTEST_GUILESS_MAIN(TestXdgInstalledApplications)
#include "tst_xdginstalledapplications.moc"
