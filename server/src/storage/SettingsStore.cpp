/*
 * Converts one user's settings between JSON and the settings table, driven by a single fixed list
 * of fields that pairs each JSON key with a column and a kind. parse reduces a posted object to
 * the known keys whose values have the right kind. save turns that result into one upsert naming
 * only the fields present, then answers through read. read selects every listed column and leaves
 * NULL columns out of the record. The kind picks the type check, the conversion to a column value
 * and the conversion back, so adding a field to the list is enough for all three paths.
 */
#include "storage/SettingsStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include "WallClock.h"
#include "storage/Database.h"

namespace {

// Every switch below handles all four kinds; a new kind needs a case in hasKind, kindName,
// toColumn and fromColumn.
enum class Kind { number, text, flag, list };

struct Field {
    QString key;
    QString column;
    Kind kind;
};

// Column names come only from this table; values are always bound.
const QList<Field>& fields() {
    // read matches result column i to entry i of this list, so the SELECT and the decoding both
    // depend on this one order.
    static const QList<Field> table{
        {"holdDelay", "hold_delay", Kind::number},
        {"languageCode", "language_code", Kind::text},
        {"playSounds", "play_sounds", Kind::flag},
        {"cleanupEnabled", "cleanup_enabled", Kind::flag},
        {"cleanupModel", "cleanup_model", Kind::text},
        {"shiftTogglesPromptMode", "shift_toggles_prompt_mode", Kind::flag},
        {"vocabulary", "vocabulary", Kind::list},
        {"disabledApps", "disabled_apps", Kind::list},
        {"disabledSites", "disabled_sites", Kind::list},
    };
    return table;
}

// A number is any JSON double, so 1.5 passes. A list passes only when every item is a string, so
// ["a", 2] fails and [] passes.
bool hasKind(const QJsonValue& value, Kind kind) {
    switch (kind) {
        case Kind::number:
            return value.isDouble();
        case Kind::text:
            return value.isString();
        case Kind::flag:
            return value.isBool();
        case Kind::list:
            if (!value.isArray()) {
                return false;
            }
            for (const QJsonValue& item : value.toArray()) {
                if (!item.isString()) {
                    return false;
                }
            }
            return true;
    }
    return false;
}

// Completes the sentence built in parse, for example "\"playSounds\" must be true or false."
QString kindName(Kind kind) {
    switch (kind) {
        case Kind::number:
            return QStringLiteral("a number");
        case Kind::text:
            return QStringLiteral("a text");
        case Kind::flag:
            return QStringLiteral("true or false");
        case Kind::list:
            return QStringLiteral("a list of texts");
    }
    return {};
}

// Flags are stored as 1 or 0, and lists as compact JSON text: ["a", "b"] becomes the string
// ["a","b"].
QVariant toColumn(const QJsonValue& value, Kind kind) {
    switch (kind) {
        case Kind::number:
            return value.toDouble();
        case Kind::text:
            return value.toString();
        case Kind::flag:
            return value.toBool() ? 1 : 0;
        case Kind::list:
            return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    }
    return {};
}

// Any nonzero integer reads back as true. Column text that does not parse as a JSON array reads
// back as an empty array.
QJsonValue fromColumn(const QVariant& value, Kind kind) {
    switch (kind) {
        case Kind::number:
            return value.toDouble();
        case Kind::text:
            return value.toString();
        case Kind::flag:
            return value.toInt() != 0;
        case Kind::list:
            return QJsonDocument::fromJson(value.toString().toUtf8()).array();
    }
    return {};
}

}  // namespace

SettingsStore::SettingsStore(Database& database, const WallClock& clock)
    : m_database(database), m_clock(clock) {}

// The loop walks the field list rather than the posted object, so unknown members such as "theme"
// are never copied. The first wrong kind in list order sets error and returns nothing at all. For
// {"holdDelay": 300, "playSounds": "yes"}, holdDelay passes and playSounds fails.
std::optional<QJsonObject> SettingsStore::parse(const QJsonObject& posted, QString& error) {
    QJsonObject known;
    for (const Field& field : fields()) {
        const QJsonValue value = posted.value(field.key);
        // Absent and null members are skipped, so save leaves their stored values untouched.
        if (value.isUndefined() || value.isNull()) {
            continue;
        }
        if (!hasKind(value, field.kind)) {
            error = QStringLiteral("The settings were not saved: \"%1\" must be %2.")
                        .arg(field.key, kindName(field.kind));
            return std::nullopt;
        }
        known.insert(field.key, value);
    }
    return known;
}

QJsonObject SettingsStore::read(const QString& userId) {
    QStringList columns;
    for (const Field& field : fields()) {
        columns << field.column;
    }
    QSqlQuery query = m_database.exec(
        QStringLiteral("SELECT %1 FROM settings WHERE user_id = ?").arg(columns.join(", ")),
        {userId});
    QJsonObject record;
    // No row means the user never saved, and the answer is an empty object.
    if (!query.next()) {
        return record;
    }
    for (int i = 0; i < fields().size(); ++i) {
        // A NULL column is a field never written, and it is omitted rather than sent as null.
        if (!query.isNull(i)) {
            record.insert(fields()[i].key, fromColumn(query.value(i), fields()[i].kind));
        }
    }
    return record;
}

// Each present field adds a column, an update clause and a bound value in lockstep, so the
// placeholders line up with the values. For {"playSounds": true} the columns are user_id,
// updated_at and play_sounds, with values [userId, now, 1]. Only play_sounds and updated_at are
// updated on conflict.
QJsonObject SettingsStore::save(const QString& userId, const QJsonObject& posted) {
    QStringList columns{QStringLiteral("user_id"), QStringLiteral("updated_at")};
    QStringList updates{QStringLiteral("updated_at = excluded.updated_at")};
    QVariantList values{userId, m_clock.nowMs()};
    for (const Field& field : fields()) {
        if (!posted.contains(field.key)) {
            continue;
        }
        columns << field.column;
        updates << field.column + QStringLiteral(" = excluded.") + field.column;
        values << toColumn(posted.value(field.key), field.kind);
    }
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        marks << QStringLiteral("?");
    }
    m_database.exec(QStringLiteral("INSERT INTO settings (%1) VALUES (%2) ON CONFLICT (user_id) "
                                   "DO UPDATE SET %3")
                        .arg(columns.join(", "), marks.join(", "), updates.join(", ")),
                    values);
    // Reading back returns fields saved earlier as well as the ones just written.
    return read(userId);
}
