/*
 * Parses a form body by splitting it on "&" and each pair at its first "=", then decoding both
 * sides.
 */
#include "http/FormBody.h"

#include <QUrl>

namespace {

QString decode(QByteArray text) {
    text.replace('+', ' ');
    return QUrl::fromPercentEncoding(text);
}

}  // namespace

QHash<QString, QString> FormBody::parse(const QByteArray& body) {
    QHash<QString, QString> fields;
    for (const QByteArray& pair : body.split('&')) {
        if (pair.isEmpty()) {
            continue;
        }
        const qsizetype equals = pair.indexOf('=');
        const QString name = decode(equals < 0 ? pair : pair.left(equals));
        // A name without "=" maps to a null string; later pairs with the same name are ignored.
        if (!fields.contains(name)) {
            fields.insert(name, equals < 0 ? QString() : decode(pair.mid(equals + 1)));
        }
    }
    return fields;
}
