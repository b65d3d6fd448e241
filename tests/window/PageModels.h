/*
 * Builds one of each page model over a shared simulated desktop, a settings store in a temporary
 * folder, a fake auth session and a backend, so window tests can load any page by name. Members
 * are constructed in declaration order, each after the members it takes as arguments. of() maps a
 * page file's name to its model, and addPageRows() supplies the rows a data-driven test iterates.
 */
#pragma once

#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include "FakeAuthSession.h"
#include "FakeSettingsService.h"
#include "core/PendingRecordings.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimInstalledApplications.h"
#include "service/AccountStore.h"
#include "service/Backend.h"
#include "service/Settings.h"
#include "service/UserDefaults.h"
#include "window/models/Profile.h"
#include "window/pages/AccountPageModel.h"
#include "window/pages/DictationPageModel.h"
#include "window/pages/ExceptionsPageModel.h"
#include "window/pages/HomePageModel.h"
#include "window/pages/VocabularyPageModel.h"
#include "window/pages/WritingPageModel.h"

// Every page's model over one simulated desktop and settings store.
struct PageModels {
    SimDesktop desktop;
    // Each instance gets a fresh folder that is removed on destruction, so settings written by one
    // test do not reach the next.
    QTemporaryDir dir;
    UserDefaults defaults{dir.path()};
    Settings settings{defaults};
    FakeAuthSession auth{FakeAuthSession::user(QStringLiteral("ada"))};
    FakeSettingsService service{desktop.clock};
    Backend backend{service, auth, desktop.bundle, QStringLiteral("6.1.0")};
    AccountStore store{backend, auth, desktop.clock, desktop.bundle};
    Profile profile{auth, store};
    PendingRecordings pending{desktop.paths, desktop.clock};
    // An immediately invoked lambda fills the application list before exceptions, which takes it,
    // is constructed.
    SimInstalledApplications installed = [] {
        SimInstalledApplications apps;
        apps.installed = {
            {QStringLiteral("firefox"), QStringLiteral("Firefox"), QString()},
            {QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"), QString()}};
        return apps;
    }();
    HomePageModel home{desktop.clock, desktop.accessibility, desktop.audio, pending, store,
                       profile};
    DictationPageModel dictation{settings, desktop.loginItem};
    VocabularyPageModel vocabulary{settings, desktop.clock};
    WritingPageModel writing{settings};
    ExceptionsPageModel exceptions{settings, installed, desktop.bundle};
    AccountPageModel account{store, profile};

    // An unknown page name returns null, because QHash::value gives a default-constructed value
    // for a missing key.
    QObject* of(const QString& page) {
        const QHash<QString, QObject*> pages{
            {QStringLiteral("HomePage"), &home},
            {QStringLiteral("DictationPage"), &dictation},
            {QStringLiteral("VocabularyPage"), &vocabulary},
            {QStringLiteral("WritingPage"), &writing},
            {QStringLiteral("ExceptionsPage"), &exceptions},
            {QStringLiteral("AccountPage"), &account},
        };
        return pages.value(page);
    }

    /// Every page at a state that shows most of it: data rows of the page's name and a script
    /// run on its model ("setup").
    static void addPageRows() {
        // Each row pairs a page file name, in the form of() accepts, with an expression to run on
        // that model; the expression is empty when there is nothing to run.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("setup");
        QTest::newRow("home") << "HomePage" << QString();
        QTest::newRow("dictation") << "DictationPage" << QString();
        QTest::newRow("vocabulary") << "VocabularyPage"
                                    << "(draft = 'Voxlin, Qt Quick', add())";
        QTest::newRow("writing") << "WritingPage" << QString();
        // The parenthesised calls form a JavaScript comma expression that runs left to right, so
        // one row can chain several steps on its model.
        QTest::newRow("exceptions and the chooser")
            << "ExceptionsPage"
            << "(siteDraft = 'example.org', addSite(), addApps(), chooser.toggle('firefox'),"
               " chooser.accept(), addApps())";
        QTest::newRow("account and the question") << "AccountPage"
                                                  << "requestSignOut()";
    }
};
