#pragma once

#include <QtTest/qtestcase.h>

#include "service/Error.h"

/// Lets QCOMPARE show both sides when two errors differ.
inline char* toString(const Error& error) {
    return QTest::toString(QStringLiteral("Error(%1, %2, \"%3\")")
                               .arg(error.domain)
                               .arg(error.code)
                               .arg(error.description));
}
