#pragma once

#include <QtQml/qqmlregistration.h>

#include "window/models/MenuItemModel.h"

// A menu entry as a type of Voxlin.Ui, for the window's menu; made in C++ only.
struct MenuItemModelForeign {
    Q_GADGET
    QML_FOREIGN(MenuItemModel)
    QML_NAMED_ELEMENT(MenuItemModel)
    QML_UNCREATABLE("made in C++")
};
