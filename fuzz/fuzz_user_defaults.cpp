// Feeds arbitrary bytes as the settings file. A file that is not one JSON object is set aside
// and the store starts empty; one that is reads as that object. The typed settings read from
// it, written back, read the same, and another store reads the file written as this one
// holds it.
#include <cstddef>
#include <cstdint>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "service/Settings.h"
#include "service/UserDefaults.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Shared memory when there is some: each run writes the file several times.
    static QTemporaryDir folder(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/fuzz-XXXXXX")
                                                          : QDir::tempPath() + "/fuzz-XXXXXX");
    QDir dir(folder.path());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        dir.remove(name);
    }
    const QByteArray contents(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QFile file(dir.filePath(QStringLiteral("settings.json")));
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size()) {
        __builtin_trap();
    }
    file.close();

    UserDefaults defaults(folder.path());
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(contents, &error);
    const QJsonObject read = error.error == QJsonParseError::NoError && document.isObject()
                                 ? document.object()
                                 : QJsonObject();
    for (const QString& key : read.keys()) {
        if (defaults.object(key) != read.value(key)) {
            __builtin_trap();
        }
    }
    if (read.isEmpty() && (defaults.contains(QStringLiteral("holdDelay")) ||
                           defaults.contains(QStringLiteral("keywords")))) {
        __builtin_trap();
    }

    Settings settings(defaults);
    settings.keywords();
    settings.isDisabled(QStringLiteral("mail.example.com"));
    const Settings::Synced record = settings.synced();
    settings.setSynced(record);
    if (!(settings.synced() == record)) {
        __builtin_trap();
    }
    const UserDefaults reread(folder.path());
    const QStringList written{
        SettingsKey::holdDelay,      SettingsKey::languageCode, SettingsKey::playSounds,
        SettingsKey::cleanupEnabled, SettingsKey::cleanupModel, SettingsKey::shiftTogglesPromptMode,
        SettingsKey::keywords,       SettingsKey::disabledApps, SettingsKey::disabledSites};
    for (const QString& key : read.keys() + written) {
        if (reread.object(key) != defaults.object(key)) {
            __builtin_trap();
        }
    }
    return 0;
}
