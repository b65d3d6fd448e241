#pragma once

#include <QString>

// The account as the service describes it.
struct AccountRecord {
    QString email;
};
