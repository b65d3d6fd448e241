#pragma once

#include <QFileSystemWatcher>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <optional>

// The user's typed key-value store: one JSON object in <directory>/settings.json, written
// atomically on every change. Announces each key it writes, and each key that another
// process changed in the file.
class UserDefaults : public QObject {
    Q_OBJECT
public:
    /// Loads <directory>/settings.json; a damaged file is set aside and the store starts empty.
    explicit UserDefaults(const QString& directory, QObject* parent = nullptr);

    /// The stored value, or an undefined value when the key was never written.
    QJsonValue object(const QString& key) const;
    /// True when the key holds a value.
    bool contains(const QString& key) const;
    /// The plain Boolean read: a stored Boolean, or a number other than 0; else false.
    bool boolValue(const QString& key) const;
    /// The stored text, or none when absent or not text.
    std::optional<QString> string(const QString& key) const;
    /// Stores a value and announces the key (an undefined or null value removes the key).
    void setValue(const QString& key, const QJsonValue& value);
    /// Removes a key and announces it when it was present.
    void remove(const QString& key);
    /// Where the file lives.
    QString filePath() const { return m_path; }
    /// Re-reads the file and announces every key whose value differs.
    void reload();

signals:
    /// A key was written here or changed by another process.
    void changed(const QString& key);

private:
    bool save();
    std::optional<QJsonObject> readFile(bool* damaged) const;
    void watch();

    QString m_path;
    QJsonObject m_values;
    QFileSystemWatcher m_watcher;
    bool m_reloadFailed = false;  // the last reload found the file unreadable
};
