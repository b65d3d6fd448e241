#pragma once

#include <QtQml/qqmlregistration.h>

#include "window/pages/ExceptionsPageModel.h"

// ExceptionsPageModel as a type of Voxlin.Ui, for the exceptions page; made in C++ only.
struct ExceptionsPageModelForeign {
    Q_GADGET
    QML_FOREIGN(ExceptionsPageModel)
    QML_NAMED_ELEMENT(ExceptionsPageModel)
    QML_UNCREATABLE("made in C++")
};
