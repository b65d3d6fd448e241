#pragma once

#include <QTest>
#include <cstdlib>

// WORKAROUND: Qt 6.4's D-Bus thread can hand an event to the main thread while the application
// object is being destroyed (seen under load at the end of a desktop test: SEGV in
// QEventDispatcherGlib::wakeUp from QDBusConnection's thread). These mains destroy the test
// object as usual, then leave through exit(), which stops the D-Bus thread while the
// application and its event dispatcher are still alive.
#define VOXLIN_DESKTOP_MAIN_WRAPPER(TestObject, ...)                       \
    int main(int argc, char* argv[]) {                                     \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>(); \
        __VA_ARGS__                                                        \
        int status = 0;                                                    \
        {                                                                  \
            TestObject tc;                                                 \
            QTEST_SET_MAIN_SOURCE_PATH                                     \
            status = QTest::qExec(&tc, argc, argv);                        \
        }                                                                  \
        std::exit(status);                                                 \
    }

/// QTEST_MAIN for desktop tests.
#define VOXLIN_DESKTOP_TEST_MAIN(TestObject) \
    VOXLIN_DESKTOP_MAIN_WRAPPER(TestObject, QTEST_MAIN_SETUP())
/// QTEST_GUILESS_MAIN for desktop tests.
#define VOXLIN_DESKTOP_GUILESS_MAIN(TestObject) \
    VOXLIN_DESKTOP_MAIN_WRAPPER(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
