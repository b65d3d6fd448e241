#pragma once

#include <QtQml/qqmlregistration.h>

#include "selection/OverlayModel.h"

// OverlayModel as a type of Voxlin.Ui, for the pill; made in C++ only.
struct OverlayModelForeign {
    Q_GADGET
    QML_FOREIGN(OverlayModel)
    QML_NAMED_ELEMENT(OverlayModel)
    QML_UNCREATABLE("made in C++")
};
