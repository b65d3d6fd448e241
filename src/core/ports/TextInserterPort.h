#pragma once

#include <QString>

// Typing text into the focused application.
class TextInserterPort {
public:
    virtual ~TextInserterPort() = default;
    /// Pastes the text; true when it was pasted.
    virtual bool insert(const QString& text) = 0;
};
