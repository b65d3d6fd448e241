// Feeds arbitrary bytes to the form body reader; the fields it reads, encoded again, read
// back the same.
#include <cstddef>
#include <cstdint>

#include <QUrl>

#include "http/FormBody.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QHash<QString, QString> fields = FormBody::parse(body);
    QByteArray encoded;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        encoded += (encoded.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(it.key()) + '=' +
                   QUrl::toPercentEncoding(it.value());
    }
    if (FormBody::parse(encoded) != fields) {
        __builtin_trap();
    }
    return 0;
}
