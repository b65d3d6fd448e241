#pragma once

#include <QtQml/qqmlregistration.h>

#include "window/pages/HomePageModel.h"

// HomePageModel as a type of Voxlin.Ui, for the home page; made in C++ only.
struct HomePageModelForeign {
    Q_GADGET
    QML_FOREIGN(HomePageModel)
    QML_NAMED_ELEMENT(HomePageModel)
    QML_UNCREATABLE("made in C++")
};
