#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// An application/x-www-form-urlencoded body: "+" is a space and %XX a byte of UTF-8.
class FormBody {
public:
    /// The fields of a body; a repeated name keeps its first value.
    static QHash<QString, QString> parse(const QByteArray& body);
};
