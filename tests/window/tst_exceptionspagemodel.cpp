/*
 * Tests the exceptions page model, which keeps the websites and applications on which the program
 * is off, using a real defaults store in a temporary directory and simulated installed
 * applications and bundle info. Sites are stored as one newline-separated string under
 * disabledSites, and applications the same way under disabledApps. The model writes those keys and
 * also follows writes made elsewhere. Text in the site field goes through the static host() parser
 * and is then checked against stored hosts by addSite. Applications are added through an
 * ApplicationChooser that addApps opens and that accept, cancel or pageClosed closes.
 */
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "platform/sim/SimBundleInfo.h"
#include "platform/sim/SimInstalledApplications.h"
#include "service/Settings.h"
#include "service/UserDefaults.h"
#include "window/pages/ExceptionsPageModel.h"

namespace {

// The exact problem text for input that host() rejects; several tests compare against it.
const QString notWebsite =
    QStringLiteral("That doesn't look like a website. Try something like figma.com.");

// Members are built in declaration order, so the model is made last, after everything it is given.
// The installed list holds four applications: one whose icon is a file path, one with no icon, and
// one whose id the chooser test treats as this application.
struct Fixture {
    QTemporaryDir dir;
    UserDefaults defaults{dir.path()};
    Settings settings{defaults};
    SimInstalledApplications installed;
    SimBundleInfo bundle;
    ExceptionsPageModel page{settings, installed, bundle};

    // The installed list is filled only after the model is built, so these tests depend on the
    // model looking it up when it builds rows or opens the chooser.
    Fixture() {
        installed.installed = {
            {QStringLiteral("firefox"), QStringLiteral("Firefox"), QStringLiteral("firefox")},
            {QStringLiteral("gimp"), QStringLiteral("GIMP"), QStringLiteral("/opt/gimp.png")},
            {QStringLiteral("io.voxlin.Voxlin"), QStringLiteral("Voxlin"), QString()},
            {QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"),
             QStringLiteral("org.gnome.TextEditor")},
        };
    }
    // Reads the raw stored string; a missing key reads as empty, so it matches the data rows' ""
    // values.
    QString stored(const QString& key) const { return defaults.string(key).value_or(QString()); }
};

}  // namespace

class TestExceptionsPageModel : public QObject {
    Q_OBJECT

private slots:
    // host() lower-cases the text, trims outer whitespace and drops the scheme, port, path, query
    // and fragment. It turns an international name into its ASCII form ("Bücher.de" becomes
    // "xn--bcher-kva.de"). It rejects text with no dot, with inner space, with a leading or
    // trailing dot, with an empty host, or with characters a host may not hold.
    void hostFromText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("host");  // empty: none
        QTest::newRow("address folded and cut to its host")
            << "HTTPS://Docs.Example.org/a/b?q=1#top"
            << "docs.example.org";
        QTest::newRow("bare domain") << "example.org"
                                     << "example.org";
        QTest::newRow("www kept, outer space trimmed") << "  www.Example.org \n"
                                                       << "www.example.org";
        QTest::newRow("port and path dropped") << "example.org:8080/path"
                                               << "example.org";
        QTest::newRow("other scheme") << "ftp://files.example.org"
                                      << "files.example.org";
        QTest::newRow("international name") << "Bücher.de"
                                            << "xn--bcher-kva.de";
        QTest::newRow("bare word") << "localhost"
                                   << "";
        QTest::newRow("inner space") << "example .org"
                                     << "";
        QTest::newRow("leading dot") << ".example.org"
                                     << "";
        QTest::newRow("trailing dot") << "example.org."
                                      << "";
        QTest::newRow("only space") << " \t\n"
                                    << "";
        QTest::newRow("no host") << "https:///path.html"
                                 << "";
        QTest::newRow("not an address") << "exa<mple>.org"
                                        << "";
    }

    // value_or maps a rejected text to the empty string, which the data's empty column stands for.
    void hostFromText() {
        QFETCH(QString, text);
        QFETCH(QString, host);
        QCOMPARE(ExceptionsPageModel::host(text).value_or(QString()), host);
    }

    // A draft is refused when a stored host equals it or is a parent of it, and the problem names
    // the draft's parsed host. A parent of a stored host is still added, after it, because the
    // stored subdomain does not cover the parent. A success adds the host on a new line.
    void addSite_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("draft");
        QTest::addColumn<QString>("storedAfter");
        QTest::addColumn<QString>("problem");
        QTest::newRow("added lower-case") << ""
                                          << "HTTPS://Docs.Example.org/x?y"
                                          << "docs.example.org"
                                          << "";
        QTest::newRow("appended") << "a.org"
                                  << "b.org"
                                  << "a.org\nb.org"
                                  << "";
        QTest::newRow("subdomain of a stored one") << "example.org"
                                                   << "docs.example.org"
                                                   << "example.org"
                                                   << "Voxlin is already off on docs.example.org.";
        QTest::newRow("the same again") << "example.org"
                                        << "example.org"
                                        << "example.org"
                                        << "Voxlin is already off on example.org.";
        QTest::newRow("www under a stored one") << "example.org"
                                                << "www.example.org"
                                                << "example.org"
                                                << "Voxlin is already off on www.example.org.";
        QTest::newRow("parent of a stored www") << "www.example.org"
                                                << "example.org"
                                                << "www.example.org\nexample.org"
                                                << "";
        QTest::newRow("not a website") << "a.org"
                                       << "notasite"
                                       << "a.org" << notWebsite;
    }

    // The spy is attached after the store and the draft are set, so it counts only what addSite
    // emits: one sitesChanged on success and none on refusal.
    void addSite() {
        QFETCH(QString, stored);
        QFETCH(QString, draft);
        QFETCH(QString, storedAfter);
        QFETCH(QString, problem);
        Fixture f;
        f.defaults.setValue(SettingsKey::disabledSites, stored);
        f.page.setSiteDraft(draft);
        QSignalSpy sites(&f.page, &ExceptionsPageModel::sitesChanged);
        f.page.addSite();
        QCOMPARE(f.stored(SettingsKey::disabledSites), storedAfter);
        QCOMPARE(f.page.siteProblem(), problem);
        // The field empties only on success.
        QCOMPARE(f.page.siteDraft(), problem.isEmpty() ? QString() : draft);
        QCOMPARE(sites.size(), problem.isEmpty() ? 1 : 0);
    }

    void editingTheDraftClearsTheProblem_data() {
        QTest::addColumn<QString>("edit");
        QTest::newRow("changed") << "notasit";
        QTest::newRow("emptied") << "";
    }

    // Any edit to the draft, emptying it included, clears a shown problem and emits
    // siteProblemChanged exactly once.
    void editingTheDraftClearsTheProblem() {
        QFETCH(QString, edit);
        Fixture f;
        f.page.setSiteDraft(QStringLiteral("notasite"));
        f.page.addSite();
        QCOMPARE(f.page.siteProblem(), notWebsite);
        QSignalSpy problem(&f.page, &ExceptionsPageModel::siteProblemChanged);
        f.page.setSiteDraft(edit);
        QCOMPARE(f.page.siteProblem(), QString());
        QCOMPARE(problem.size(), 1);
    }

    // pageClosed clears the draft and the problem and closes the chooser without adding anything,
    // so the app toggled before closing is never stored.
    void closingThePageForgetsTheFieldAndTheChooser() {
        Fixture f;
        f.page.setSiteDraft(QStringLiteral("notasite"));
        f.page.addSite();
        f.page.addApps();
        f.page.chooser()->toggle(QStringLiteral("gimp"));
        f.page.pageClosed();
        QCOMPARE(f.page.siteDraft(), QString());
        QCOMPARE(f.page.siteProblem(), QString());
        QVERIFY(!f.page.chooser()->isOpen());
        QCOMPARE(f.stored(SettingsKey::disabledApps), QString());
    }

    // Removing a row removes the parents that cover it, never the subdomains it covers.
    void removeSite_data() {
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("storedAfter");
        // With example.org, docs.example.org and other.org stored, removing docs.example.org also
        // drops example.org, which covers it, leaving only other.org. Removing example.org keeps
        // docs.example.org.
        QTest::newRow("subdomain row") << "docs.example.org"
                                       << "other.org";
        QTest::newRow("domain row") << "example.org"
                                    << "docs.example.org\nother.org";
    }

    // After a removal the store and sites() must agree, both in stored order.
    void removeSite() {
        QFETCH(QString, removed);
        QFETCH(QString, storedAfter);
        Fixture f;
        f.defaults.setValue(SettingsKey::disabledSites,
                            QStringLiteral("example.org\ndocs.example.org\nother.org"));
        f.page.removeSite(removed);
        QCOMPARE(f.stored(SettingsKey::disabledSites), storedAfter);
        QCOMPARE(f.page.sites(), storedAfter.split('\n'));
    }

    // Writes made outside the page each emit one change signal. sites() drops empty lines but
    // keeps duplicates and stored order, so "b.org\n\na.org\nb.org\n" lists b.org, a.org, b.org.
    void listsFollowTheStoreInStoredOrder() {
        Fixture f;
        QSignalSpy apps(&f.page, &ExceptionsPageModel::appsChanged);
        QSignalSpy sites(&f.page, &ExceptionsPageModel::sitesChanged);
        // As the menu command or the sync would write them.
        f.settings.setDisabledApp(true, QStringLiteral("gimp"));
        f.defaults.setValue(SettingsKey::disabledSites, QStringLiteral("b.org\n\na.org\nb.org\n"));
        QCOMPARE(apps.size(), 1);
        QCOMPARE(sites.size(), 1);
        QCOMPARE(f.page.sites(), (QStringList{"b.org", "a.org", "b.org"}));
    }

    void appRowsNameInstalledAppsAndKeepUninstalledOnes() {
        Fixture f;
        f.defaults.setValue(SettingsKey::disabledApps,
                            QStringLiteral("org.gnome.TextEditor\ncom.example.Gone"));
        const QVariantList rows = f.page.apps();
        QCOMPARE(rows.size(), 2);
        const QVariantMap editor = rows[0].toMap();
        QCOMPARE(editor["name"].toString(), QStringLiteral("Text Editor"));
        QCOMPARE(editor["installed"].toBool(), true);
        QCOMPARE(editor["iconSource"].toString(),
                 QStringLiteral("image://appicon/org.gnome.TextEditor"));
        const QVariantMap gone = rows[1].toMap();
        QCOMPARE(gone["name"].toString(), QStringLiteral("com.example.Gone"));
        QCOMPARE(gone["installed"].toBool(), false);
        QCOMPARE(gone["iconSource"].toString(), QString());

        f.page.removeApp(QStringLiteral("com.example.Gone"));
        QCOMPARE(f.stored(SettingsKey::disabledApps), QStringLiteral("org.gnome.TextEditor"));
    }

    // Picks go in the chooser's order; this application and listed ones are skipped.
    void chooserAddsPicksExceptItselfAndListedOnes() {
        Fixture f;
        f.defaults.setValue(SettingsKey::disabledApps, QStringLiteral("org.gnome.TextEditor"));
        ApplicationChooser& chooser = *f.page.chooser();
        f.page.addApps();
        QVERIFY(chooser.isOpen());
        QCOMPARE(chooser.applications().size(), 4);
        for (const char* id : {"org.gnome.TextEditor", "io.voxlin.Voxlin", "gimp", "firefox"}) {
            chooser.toggle(QLatin1String(id));
        }
        chooser.toggle(QStringLiteral("gimp"));  // dropped again
        chooser.toggle(QStringLiteral("gimp"));
        QCOMPARE(chooser.selectedIds(),
                 (QStringList{"firefox", "gimp", "io.voxlin.Voxlin", "org.gnome.TextEditor"}));
        chooser.accept();
        QVERIFY(!chooser.isOpen());
        QCOMPARE(f.stored(SettingsKey::disabledApps),
                 QStringLiteral("org.gnome.TextEditor\nfirefox\ngimp"));
    }

    // A filter with a leading space still matches, on the id, exactly the one app whose id
    // contains it. A pick hidden by the filter stays selected. cancel writes nothing, and
    // reopening clears both the filter and the picks, so an immediate accept adds nothing.
    void chooserFiltersWithoutLosingPicksAndCancelAddsNothing() {
        Fixture f;
        ApplicationChooser& chooser = *f.page.chooser();
        f.page.addApps();
        chooser.toggle(QStringLiteral("firefox"));
        chooser.setFilter(QStringLiteral(" gnome"));
        QCOMPARE(chooser.applications().size(), 1);
        QCOMPARE(chooser.applications()[0].toMap()["id"].toString(),
                 QStringLiteral("org.gnome.TextEditor"));
        QCOMPARE(chooser.selectedIds(), QStringList{"firefox"});
        chooser.cancel();
        QCOMPARE(f.stored(SettingsKey::disabledApps), QString());

        // Opening again starts afresh.
        f.page.addApps();
        QCOMPARE(chooser.filter(), QString());
        QCOMPARE(chooser.selectedIds(), QStringList());
        chooser.accept();
        QCOMPARE(f.stored(SettingsKey::disabledApps), QString());
    }
};

// The model needs no window, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestExceptionsPageModel)
#include "tst_exceptionspagemodel.moc"
