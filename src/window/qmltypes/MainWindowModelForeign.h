#pragma once

#include <QtQml/qqmlregistration.h>

#include "window/models/MainWindowModel.h"

// MainWindowModel as a type of Voxlin.Ui, for the gate's values; made in C++ only.
struct MainWindowModelForeign {
    Q_GADGET
    QML_FOREIGN(MainWindowModel)
    QML_NAMED_ELEMENT(MainWindowModel)
    QML_UNCREATABLE("made in C++")
};
