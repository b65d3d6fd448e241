#pragma once

#include <QtQml/qqmlregistration.h>

#include "window/models/Profile.h"

// Profile as a type of Voxlin.Ui, for the name and initials shown; made in C++ only.
struct ProfileForeign {
    Q_GADGET
    QML_FOREIGN(Profile)
    QML_NAMED_ELEMENT(Profile)
    QML_UNCREATABLE("made in C++")
};
