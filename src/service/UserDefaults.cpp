/*
 * Keeps the settings as one JSON object in memory, mirrored to a file. The constructor loads the
 * file, and each setValue or remove rewrites the whole file through QSaveFile. A file-system
 * watcher calls reload on any change to the file or its folder. reload compares the new object
 * with the old one and emits changed for each key that differs, so a save of our own that comes
 * back through the watcher emits nothing a second time.
 */
#include "UserDefaults.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>
#include <algorithm>

#include "platform/Log.h"

namespace {

const QString fileName = QStringLiteral("settings.json");

// Moves a damaged file to a name of its own, never replacing an earlier one; answers the new
// path, or an empty text when the file could not be moved.
QString setAside(const QString& path) {
    // The name ends in the current time to the second. A second damaged file within the same
    // second gets a "-1", "-2" suffix, and so on. After 1000 taken names, the file stays where it
    // is.
    const QString base = path + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 0; n < 1000; ++n) {
        const QString target = n == 0 ? base : base + QLatin1Char('-') + QString::number(n);
        if (QFileInfo::exists(target)) {
            continue;
        }
        // QFile::rename refuses to replace an existing file.
        return QFile::rename(path, target) ? target : QString();
    }
    return QString();
}

}  // namespace

UserDefaults::UserDefaults(const QString& directory, QObject* parent)
    : QObject(parent), m_path(QDir(directory).filePath(fileName)) {
    bool damaged = false;
    // A missing file is not damage: readFile answers none with damaged false, so the store starts
    // empty and nothing is moved.
    if (auto values = readFile(&damaged)) {
        m_values = *values;
    } else if (damaged) {
        // Renaming keeps the damaged contents, so the next save does not overwrite them.
        const QString movedTo = setAside(m_path);
        if (movedTo.isEmpty()) {
            qCWarning(logGeneral).noquote()
                << "Voxlin: settings file" << m_path
                << "is damaged and could not be moved aside; starting with default settings";
        } else {
            qCWarning(logGeneral).noquote()
                << "Voxlin: settings file" << m_path << "is damaged; moved it to" << movedTo
                << "and started with default settings";
        }
    }

    // An atomic rename replaces the file's inode, which drops it from the watch list, so the
    // directory is watched as well and the file is added again after every change.
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { reload(); });
    // Both signals lead to a full reload. reload compares values, so an event that changes nothing
    // emits nothing.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { reload(); });
    // watch adds only paths that exist. When the folder or file is not there yet, the first
    // successful save adds it.
    watch();
}

QJsonValue UserDefaults::object(const QString& key) const {
    return m_values.value(key);
}

bool UserDefaults::contains(const QString& key) const {
    return m_values.contains(key);
}

bool UserDefaults::boolValue(const QString& key) const {
    // A number counts as a Boolean, so 0 reads false and 1 reads true. Text such as "true", and
    // any other type, reads false, like a missing key.
    const QJsonValue value = m_values.value(key);
    if (value.isBool()) {
        return value.toBool();
    }
    if (value.isDouble()) {
        return value.toDouble() != 0;
    }
    return false;
}

std::optional<QString> UserDefaults::string(const QString& key) const {
    const QJsonValue value = m_values.value(key);
    if (!value.isString()) {
        return std::nullopt;
    }
    return value.toString();
}

void UserDefaults::setValue(const QString& key, const QJsonValue& value) {
    // Null and undefined both remove the key, so the file never holds a null member. The file is
    // rewritten and the key announced even when the value equals the stored one.
    if (value.isUndefined() || value.isNull()) {
        m_values.remove(key);
    } else {
        m_values.insert(key, value);
    }
    save();
    emit changed(key);
}

void UserDefaults::remove(const QString& key) {
    // Unlike setValue, removing an absent key neither writes the file nor emits.
    if (!m_values.contains(key)) {
        return;
    }
    m_values.remove(key);
    save();
    emit changed(key);
}

void UserDefaults::reload() {
    // The watch is re-added before reading, so the store keeps listening even when this read
    // fails.
    watch();
    bool damaged = false;
    std::optional<QJsonObject> values = readFile(&damaged);
    if (damaged) {
        // Another process may be half-way through a plain (non-atomic) write; keep what we
        // have and read again on its next change. Said once until the file reads well again.
        if (!m_reloadFailed) {
            qCWarning(logGeneral).noquote()
                << "Voxlin: settings file" << m_path
                << "changed but could not be read; keeping the current settings";
        }
        m_reloadFailed = true;
        return;
    }
    m_reloadFailed = false;
    // A file that has vanished reads as none without damage. This empties the store and announces
    // every key it held.
    const QJsonObject fresh = values.value_or(QJsonObject());
    if (fresh == m_values) {
        return;
    }
    // The union of old and new keys is sorted and deduplicated, so each key is compared and
    // announced once. A key present on only one side compares against an undefined value, and so
    // it differs.
    QStringList keys = m_values.keys() + fresh.keys();
    keys.sort();
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    // m_values already holds the fresh object when the signals go out, so listeners read the new
    // values.
    const QJsonObject old = std::exchange(m_values, fresh);
    for (const QString& key : std::as_const(keys)) {
        if (old.value(key) != fresh.value(key)) {
            emit changed(key);
        }
    }
}

bool UserDefaults::save() {
    const QString directory = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(directory)) {
        qCWarning(logGeneral).noquote()
            << "Voxlin: couldn't save settings: cannot create the folder" << directory;
        return false;
    }
    // QSaveFile writes a temporary file and renames it over the target only on commit, so readers
    // see either the old file or the new one.
    QSaveFile file(m_path);
    const QByteArray json = QJsonDocument(m_values).toJson(QJsonDocument::Indented);
    // The file is readable and writable by its owner only. If any step fails, the rest are skipped
    // and cancelWriting leaves the existing file in place.
    const bool saved = file.open(QIODevice::WriteOnly) &&
                       file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                       file.write(json) == json.size() && file.commit();
    if (!saved) {
        qCWarning(logGeneral).noquote() << "Voxlin: couldn't save settings:" << file.errorString();
        file.cancelWriting();
        return false;
    }
    // The committed rename gave the file a new inode, so it is added to the watcher again. A
    // folder that mkpath just created is added too.
    watch();
    return true;
}

std::optional<QJsonObject> UserDefaults::readFile(bool* damaged) const {
    *damaged = false;
    QFile file(m_path);
    if (!file.exists()) {
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *damaged = true;
        return std::nullopt;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        *damaged = true;
        return std::nullopt;
    }
    return document.object();
}

void UserDefaults::watch() {
    const QString directory = QFileInfo(m_path).absolutePath();
    // Checking the lists first keeps a path from being added twice.
    if (!m_watcher.directories().contains(directory) && QFileInfo::exists(directory)) {
        m_watcher.addPath(directory);
    }
    if (!m_watcher.files().contains(m_path) && QFileInfo::exists(m_path)) {
        m_watcher.addPath(m_path);
    }
}
