#pragma once

#include <QtQml/qqmlregistration.h>

#include "selection/GuideModel.h"

// GuideModel as a type of Voxlin.Ui, for the access guide's windows; made in C++ only.
struct GuideModelForeign {
    Q_GADGET
    QML_FOREIGN(GuideModel)
    QML_NAMED_ELEMENT(GuideModel)
    QML_UNCREATABLE("made in C++")
};
