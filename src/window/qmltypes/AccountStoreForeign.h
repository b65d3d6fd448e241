#pragma once

#include <QtQml/qqmlregistration.h>

#include "service/AccountStore.h"

// AccountStore as a type of Voxlin.Ui, for the account record and its loading error; made in C++
// only.
struct AccountStoreForeign {
    Q_GADGET
    QML_FOREIGN(AccountStore)
    QML_NAMED_ELEMENT(AccountStore)
    QML_UNCREATABLE("made in C++")
};
