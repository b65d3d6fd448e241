#pragma once

#include <QtQml/qqmlregistration.h>

#include "window/models/WindowMenu.h"

// The main window's menu as a type of Voxlin.Ui; made in C++ only.
struct WindowMenuForeign {
    Q_GADGET
    QML_FOREIGN(WindowMenu)
    QML_NAMED_ELEMENT(WindowMenu)
    QML_UNCREATABLE("made in C++")
};
