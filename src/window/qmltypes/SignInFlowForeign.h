#pragma once

#include <QtQml/qqmlregistration.h>

#include "auth/SignInFlow.h"

// SignInFlow as a type of Voxlin.Ui, for the sign-in form's modes and steps; made in C++ only.
struct SignInFlowForeign {
    Q_GADGET
    QML_FOREIGN(SignInFlow)
    QML_NAMED_ELEMENT(SignInFlow)
    QML_UNCREATABLE("made in C++")
};
