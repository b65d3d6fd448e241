// Feeds arbitrary bytes, as a posted settings record, to the service's reading of it: what it
// keeps are members of the posted object, unchanged, and reading that again keeps them all.
#include <cstddef>
#include <cstdint>

#include <QJsonDocument>
#include <QJsonParseError>

#include "storage/SettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        return 0;
    }
    const QJsonObject posted = document.object();
    QString error;
    const auto fields = SettingsStore::parse(posted, error);
    if (!fields) {
        if (error.isEmpty()) {
            __builtin_trap();
        }
        return 0;
    }
    for (auto it = fields->begin(); it != fields->end(); ++it) {
        if (it.value().isNull() || posted.value(it.key()) != it.value()) {
            __builtin_trap();
        }
    }
    QString again;
    const auto reread = SettingsStore::parse(*fields, again);
    if (!reread || *reread != *fields) {
        __builtin_trap();
    }
    return 0;
}
