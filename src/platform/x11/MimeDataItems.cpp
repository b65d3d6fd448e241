/*
 * Converts between Qt mime data and pasteboard items. read gathers every data format into a single
 * item. fill merges items into the given mime data, the first item to carry a type winning, and
 * adds a text/plain copy of plain text. create is fill on a fresh object.
 */
#include "MimeDataItems.h"

#include <QMimeData>
#include <QSet>

namespace {

bool isData(const QString& format) {
    // WORKAROUND: Qt lists a foreign owner's protocol targets as formats, and its synthetic
    // image type fetches the image a second time and adds a dozen converted formats.
    static const QSet<QString> notData{
        QStringLiteral("TARGETS"),         QStringLiteral("MULTIPLE"),
        QStringLiteral("TIMESTAMP"),       QStringLiteral("SAVE_TARGETS"),
        QStringLiteral("DELETE"),          QStringLiteral("INSERT_SELECTION"),
        QStringLiteral("INSERT_PROPERTY"), QStringLiteral("application/x-qt-image"),
    };
    return !notData.contains(format);
}

}  // namespace

QList<PasteboardItem> MimeDataItems::read(const QMimeData* data) {
    if (!data) {
        return {};
    }
    PasteboardItem item;
    // Each data() call fetches that format's bytes, in the order Qt lists the formats.
    for (const QString& format : data->formats()) {
        if (isData(format)) {
            item.representations.append({format, data->data(format)});
        }
    }
    // When only protocol targets were offered, the result is no item rather than an empty one.
    if (item.representations.isEmpty()) {
        return {};
    }
    return {item};
}

QMimeData* MimeDataItems::create(const QList<PasteboardItem>& items) {
    // The object is allocated here and returned; nothing here deletes it.
    return fill(new QMimeData, items);
}

QMimeData* MimeDataItems::fill(QMimeData* data, const QList<PasteboardItem>& items) {
    for (const PasteboardItem& item : items) {
        for (const auto& [type, bytes] : item.representations) {
            // With items A{text:"a"} and B{text:"b", html}, text keeps "a" and html comes from B.
            if (!data->hasFormat(type)) {
                data->setData(type, bytes);
            }
        }
    }
    const QString text = QStringLiteral("text/plain");
    // When no item gave text/plain itself, the plainText type's bytes are copied under it.
    if (!data->hasFormat(text) && data->hasFormat(PasteboardType::plainText)) {
        data->setData(text, data->data(PasteboardType::plainText));
    }
    return data;
}
