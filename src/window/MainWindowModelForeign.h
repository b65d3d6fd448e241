#pragma once

#include <QtQml/qqmlregistration.h>

#include "models/MainWindowModel.h"

// MainWindowModel in Voxlin.Ui, for its gate's values; the window makes the instance.
struct MainWindowModelForeign {
    Q_GADGET
    QML_FOREIGN(MainWindowModel)
    QML_NAMED_ELEMENT(MainWindowModel)
    QML_UNCREATABLE("made by the window")
};
