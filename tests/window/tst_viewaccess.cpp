/*
 * Checks the pages the way keyboard and screen reader users meet them, by loading real QML pages
 * offscreen over the models that PageModels provides. One test walks each page for controls that
 * have no accessible name. The other focuses a starting control, then clicks keys one at a time.
 * After each key it evaluates a script against the page's model and compares the result with the
 * expected state for that step. Time moves only through the manual animation driver, so each check
 * sees a settled page. m_pageName must be set before show(), because evaluate() finds its scope
 * through that name.
 */
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QTest>

#include "AccessibleWalk.h"
#include "OffscreenPage.h"
#include "PageModels.h"

// The pages as keyboard and screen reader users meet them: every control named, and the keys
// doing what the mouse does.
class TestViewAccess : public QObject {
    Q_OBJECT

private:
    // Installed once in initTestCase and handed to every run() call, which advances it by the
    // amount given instead of by wall-clock time.
    ManualAnimationDriver m_animations;
    // Recreated in init() before each test function and each data row, so a model never carries
    // state from one row into the next.
    std::unique_ptr<PageModels> m_models;
    // Reset in cleanup() before m_models, because the page was given a raw pointer to a model that
    // m_models supplies.
    std::unique_ptr<OffscreenPage> m_page;
    // The scope used by evaluate(), including the setup script run inside show(), comes from this
    // name and not from show()'s argument, so callers set it first.
    QString m_pageName;

    // Loads the page over its model, runs `setup` (script on the model) and lets it settle.
    void show(const QString& page, const QString& setup = {}) {
        // An unknown page name gives no model, and the row fails here.
        QObject* model = m_models->of(page);
        QVERIFY(model);
        // Each call replaces the previous page; the fixed 760×1100 window gives every page the
        // same layout for the walk and the key presses.
        m_page = std::make_unique<OffscreenPage>(page, model, QSize(760, 1100));
        // errors() is the text of any QML load errors; any non-empty text fails the row and
        // becomes its message.
        QVERIFY2(m_page->errors().isEmpty(), qPrintable(m_page->errors()));
        QVERIFY(QTest::qWaitForWindowExposed(&m_page->view()));
        if (!setup.isEmpty()) {
            // Runs only after the window is exposed, so the script acts on a live page; its result
            // is discarded, and errors are only logged.
            evaluate(setup);
        }
        // Advances the animations by 1500 so that transitions started by loading or by the setup
        // script have ended before anything is checked.
        m_page->run(m_animations, 1500);
    }

    // A script evaluated with the page's model as its scope, the way a view's binding reads it.
    QString evaluate(const QString& script) {
        // With the model as scope object, bare names in the script resolve to its properties
        // first, so "cleanupEnabled" reads that property of the WritingPage model.
        QQmlExpression expression(m_page->view().engine()->rootContext(), m_models->of(m_pageName),
                                  script);
        const QVariant value = expression.evaluate();
        // Errors are logged, not failed; a broken script yields an invalid value whose text is
        // empty, so the caller's comparison fails instead.
        if (expression.hasError()) {
            qWarning().noquote() << expression.error().toString();
        }
        // Results are compared as text: bools become "true"/"false" and numbers their decimal
        // form; probes needing a list join it in the script, as in entries.join(',').
        return value.toString();
    }

private slots:
    void initTestCase() {
        // Types must be registered before any page is loaded.
        registerQmlTypes();
        m_animations.install();
    }

    void init() { m_models = std::make_unique<PageModels>(); }

    void cleanup() {
        m_page.reset();
        m_models.reset();
    }

    // The shared rows must supply the "page" and "setup" columns fetched below.
    void everyControlIsNamed_data() { PageModels::addPageRows(); }

    void everyControlIsNamed() {
        QFETCH(QString, page);
        QFETCH(QString, setup);
        m_pageName = page;
        show(page, setup);
        // One line per unnamed control, joined with newlines so the failure message lists them
        // all.
        const QStringList faults = AccessibleWalk::unnamedControls(m_page->view());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void keysDoWhatTheMouseDoes_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("setup");
        // Where the focus starts: the named item, or the first stop inside it.
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("keys");
        // Read from the model after each key.
        QTest::addColumn<QString>("probe");
        QTest::addColumn<QStringList>("states");
        // The start of the focused control's name after each key; empty to not check.
        QTest::addColumn<QStringList>("focus");

        // Space flips cleanupEnabled from its default true to false, and Return flips it back to
        // true, so both keys act like a click.
        QTest::newRow("cleanup switch")
            << "WritingPage" << QString() << "cleanupSwitch" << QStringList{"Space", "Return"}
            << "cleanupEnabled" << QStringList{"false", "true"} << QStringList{};
        QTest::newRow("polish switch")
            << "WritingPage" << QString() << "polishSwitch" << QStringList{"Return", "Space"}
            << "polishSelection" << QStringList{"false", "true"} << QStringList{};
        // With two rows, the second Down wraps back to Standard; Space on the chosen row leaves
        // the choice as it is.
        QTest::newRow("model rows")
            << "WritingPage" << QString() << "modelPicker"
            << QStringList{"Down", "Down", "Up", "Space"} << "cleanupModelChoice"
            << QStringList{"extended", "standard", "extended", "extended"}
            << QStringList{"Extended", "Standard", "Extended", "Extended"};
        QTest::newRow("pill picker")
            << "WritingPage" << QString() << "shiftRow" << QStringList{"Right", "Right", "Left"}
            << "shiftToggles" << QStringList{"true", "false", "true"}
            << QStringList{"Press to toggle", "Hold", "Press to toggle"};
        // Down from index 0 lands on 2, jumping the separator at 1; the second Up at 0 stays at 0,
        // with no wrap.
        QTest::newRow("language skips the separator")
            << "DictationPage" << QString() << "languagePicker" << QStringList{"Down", "Up", "Up"}
            << "languageOptions.findIndex(o => o.value === languageCode)"
            << QStringList{"2", "0", "0"} << QStringList{};
        // Once Space opens the list, Down moves only the highlight (still 0), and Return commits
        // index 2.
        QTest::newRow("language list open skips the separator")
            << "DictationPage" << QString() << "languagePicker"
            << QStringList{"Space", "Down", "Return"}
            << "languageOptions.findIndex(o => o.value === languageCode)"
            << QStringList{"0", "0", "2"} << QStringList{};
        QTest::newRow("add an app, Esc closes the sheet")
            << "ExceptionsPage" << QString() << "addAppRow"
            << QStringList{"Return", "Escape", "Space", "Escape"} << "chooser.open"
            << QStringList{"true", "false", "true", "false"} << QStringList{};
        // The probe joins the open flag, selected ids and app ids with spaces, so empty lists
        // leave two spaces, as in "true  "; the last focus entry is empty, so it is not checked.
        QTest::newRow("picking in the sheet")
            << "ExceptionsPage" << QString() << "addAppRow"
            << QStringList{"Return", "Tab", "Down", "Space", "Tab", "Tab", "Return"}
            << "chooser.open + ' ' + chooser.selectedIds + ' ' + apps.map(a => a.id)"
            << QStringList{"true  ",
                           "true  ",
                           "true  ",
                           "true org.gnome.TextEditor ",
                           "true org.gnome.TextEditor ",
                           "true org.gnome.TextEditor ",
                           "false  org.gnome.TextEditor"}
            << QStringList{"Search",          "Firefox", "Text Editor", "Text Editor", "Cancel",
                           "Turn Off Voxlin", ""};
        // Return on the focused Cancel closes the dialog just as Escape does.
        QTest::newRow("sign out asks, Esc and Cancel keep you in")
            << "AccountPage" << QString() << "signOut"
            << QStringList{"Space", "Escape", "Return", "Return"} << "confirmSignOut"
            << QStringList{"true", "false", "true", "false"}
            << QStringList{"Cancel", "", "Cancel", ""};
        // The comma operator sets the draft and calls add() in one expression; pressing the first
        // chip's remove button leaves only the second entry.
        QTest::newRow("a chip's remove button")
            << "VocabularyPage"
            << "(draft = 'Voxlin, Qt Quick', add())"
            << "removeButton" << QStringList{"Return"} << "entries.join(',')"
            << QStringList{"Qt Quick"} << QStringList{};
    }

    void keysDoWhatTheMouseDoes() {
        QFETCH(QString, page);
        QFETCH(QString, setup);
        QFETCH(QString, start);
        QFETCH(QStringList, keys);
        QFETCH(QString, probe);
        QFETCH(QStringList, states);
        QFETCH(QStringList, focus);
        m_pageName = page;
        show(page, setup);
        QQuickItem* first = m_page->find(start);
        QVERIFY2(first, qPrintable(start));
        // When the named item is not itself a tab stop, the next item in the focus chain takes the
        // focus instead.
        if (!first->activeFocusOnTab()) {
            first = first->nextItemInFocusChain();
        }
        first->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(first->hasActiveFocus());

        for (int i = 0; i < keys.size(); ++i) {
            // Parses names such as "Space" or "Down" into a key combination; [0] takes its single
            // chord.
            const QKeyCombination key = QKeySequence::fromString(keys[i])[0];
            QTest::keyClick(&m_page->view(), key.key(), key.keyboardModifiers());
            // 400 after each key lets switches, sheets and popups finish before the probe is read.
            m_page->run(m_animations, 400);
            // Labels failures, for example "after Down #2".
            const QString step = QStringLiteral("after %1 #%2").arg(keys[i]).arg(i + 1);
            // evaluate() runs a second time only to put the actual value in the message.
            QVERIFY2(evaluate(probe) == states[i],
                     qPrintable(step + QStringLiteral(": ") + evaluate(probe)));
            // An empty focus list skips focus checks for the whole row; an empty entry skips only
            // that key.
            if (!focus.isEmpty() && !focus[i].isEmpty()) {
                const QString name = AccessibleWalk::focusName(m_page->view());
                QVERIFY2(name.startsWith(focus[i]), qPrintable(step + QStringLiteral(": ") + name));
            }
        }
    }
};

QTEST_MAIN(TestViewAccess)
#include "tst_viewaccess.moc"
