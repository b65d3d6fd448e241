#pragma once

#include <QtQml/qqmlregistration.h>

#include "window/pages/TryItCardModel.h"

// TryItCardModel as a type of Voxlin.Ui, for the home page's demonstration; made in C++ only.
struct TryItCardModelForeign {
    Q_GADGET
    QML_FOREIGN(TryItCardModel)
    QML_NAMED_ELEMENT(TryItCardModel)
    QML_UNCREATABLE("made in C++")
};
