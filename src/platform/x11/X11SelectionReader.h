#pragma once

#include <QList>

#include "platform/Pasteboard.h"

// Reads every format the CLIPBOARD's owner offers on a connection of its own, so that a slow
// or hung owner holds up no other work: made for a worker thread. Gives up at the time limit
// and keeps what arrived by then. Formats are named as QClipboard names them (the text
// targets as "text/plain", the others by their target name).
class X11SelectionReader {
public:
    static QList<PasteboardItem> read(double limitSeconds);
};
