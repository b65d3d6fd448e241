#pragma once

#include <QList>

#include "platform/Pasteboard.h"

class QMimeData;

// Pasteboard items to and from Qt's mime data. An X selection holds a single item.
class MimeDataItems {
public:
    /// Every representation of the data as one item (none when empty), leaving out the
    /// selection protocol's own targets and Qt's synthetic image type, which are no data.
    static QList<PasteboardItem> read(const QMimeData* data);
    /// Mime data with every representation of the items; a type repeated in a later item is
    /// dropped. UTF-8 plain text is also offered as text, which X clients ask for by the
    /// names UTF8_STRING, STRING and TEXT.
    static QMimeData* create(const QList<PasteboardItem>& items);
    /// Fills data, which may be of a subclass, the same way; returns it.
    static QMimeData* fill(QMimeData* data, const QList<PasteboardItem>& items);
};
