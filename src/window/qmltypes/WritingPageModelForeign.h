#pragma once

#include <QtQml/qqmlregistration.h>

#include "window/pages/WritingPageModel.h"

// WritingPageModel as a type of Voxlin.Ui, for the AI writing page; made in C++ only.
struct WritingPageModelForeign {
    Q_GADGET
    QML_FOREIGN(WritingPageModel)
    QML_NAMED_ELEMENT(WritingPageModel)
    QML_UNCREATABLE("made in C++")
};
