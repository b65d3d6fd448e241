#pragma once

#include <QtQml/qqmlregistration.h>

#include "auth/SignInFlow.h"

// SignInFlow in Voxlin.Ui, for the sign-in form's modes and steps; the window makes the
// instance.
struct SignInFlowForeign {
    Q_GADGET
    QML_FOREIGN(SignInFlow)
    QML_NAMED_ELEMENT(SignInFlow)
    QML_UNCREATABLE("made by the window")
};
