#pragma once

#include <QtQml/qqmlregistration.h>

#include "window/pages/DictationPageModel.h"

// DictationPageModel as a type of Voxlin.Ui, for the dictation page; made in C++ only.
struct DictationPageModelForeign {
    Q_GADGET
    QML_FOREIGN(DictationPageModel)
    QML_NAMED_ELEMENT(DictationPageModel)
    QML_UNCREATABLE("made in C++")
};
