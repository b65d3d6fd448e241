#pragma once

#include <QtQml/qqmlregistration.h>

#include "window/models/MainNavigation.h"

// MainNavigation as a type of Voxlin.Ui, for the sidebar and the detail area; made in C++ only.
struct MainNavigationForeign {
    Q_GADGET
    QML_FOREIGN(MainNavigation)
    QML_NAMED_ELEMENT(MainNavigation)
    QML_UNCREATABLE("made in C++")
};
