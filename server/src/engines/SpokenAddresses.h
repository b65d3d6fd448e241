#pragma once

#include <QList>

#include "TextToken.h"

// Writes spoken e-mail and web addresses: "john dot smith at example dot com" becomes
// "john.smith@example.com", "example dot org" becomes "example.org".
class SpokenAddresses {
public:
    /// Replaces every spoken address in tokens.
    static void apply(QList<TextToken>& tokens);
};
