// The remote desktop portal's restore token on disk: only the user may read it.
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/wayland/PortalTokenFile.h"

namespace {

// Returns only the nine permission bits, or 0 when stat fails, for example when the file is
// missing.
unsigned mode(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 0777 : 0;
}

}  // namespace

class TestPortalTokenFile : public QObject {
    Q_OBJECT

private slots:
    // The path's Voxlin folder does not exist yet, so the first save must create it before writing
    // the file.
    void keepsReplacesAndForgetsTheToken() {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString path = home.filePath(QStringLiteral("Voxlin/remote-desktop-token"));
        PortalTokenFile tokens(path);
        QCOMPARE(tokens.load(), QString());  // no file yet

        tokens.save(QStringLiteral("first"));
        QCOMPARE(mode(path), 0600u);
        // A fresh object on the same path reads the value back, so the token lives on disk and not
        // only in the object.
        QCOMPARE(PortalTokenFile(path).load(), QStringLiteral("first"));
        tokens.save(QStringLiteral("second"));
        // Overwriting an existing token keeps the owner-only mode.
        QCOMPARE(mode(path), 0600u);
        QCOMPARE(tokens.load(), QStringLiteral("second"));

        // Saving an empty string deletes the file instead of writing an empty token.
        tokens.save(QString());
        QVERIFY(!QFile::exists(path));
        QCOMPARE(tokens.load(), QString());
    }
};

QTEST_GUILESS_MAIN(TestPortalTokenFile)
#include "tst_portaltokenfile.moc"
