#pragma once

#include <QtQml/qqmlregistration.h>

#include "window/pages/AccountPageModel.h"

// AccountPageModel as a type of Voxlin.Ui, for the account page; made in C++ only.
struct AccountPageModelForeign {
    Q_GADGET
    QML_FOREIGN(AccountPageModel)
    QML_NAMED_ELEMENT(AccountPageModel)
    QML_UNCREATABLE("made in C++")
};
