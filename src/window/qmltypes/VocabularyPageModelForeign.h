#pragma once

#include <QtQml/qqmlregistration.h>

#include "window/pages/VocabularyPageModel.h"

// VocabularyPageModel as a type of Voxlin.Ui, for the vocabulary page; made in C++ only.
struct VocabularyPageModelForeign {
    Q_GADGET
    QML_FOREIGN(VocabularyPageModel)
    QML_NAMED_ELEMENT(VocabularyPageModel)
    QML_UNCREATABLE("made in C++")
};
