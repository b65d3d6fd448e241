#pragma once

#include <QHash>
#include <QString>
#include <optional>

// The installed applications' desktop entries (DesktopEntryWalk's folders and ids), read once
// on first use, by id and by the window class they announce.
class DesktopEntryIndex {
public:
    struct Entry {
        QString id;
        QString name;  // localised for the current locale when the entry has it
        QString startupWMClass;
    };

    /// The entry with this id.
    std::optional<Entry> byId(const QString& id) const;
    /// The entry whose StartupWMClass is this window class.
    std::optional<Entry> byWindowClass(const QString& windowClass) const;

    /// Reads one entry's [Desktop Entry] group; none when it is not an application.
    static std::optional<Entry> parse(const QString& id, const QByteArray& contents,
                                      const QString& locale);

private:
    void load() const;

    mutable bool m_loaded = false;
    mutable QHash<QString, Entry> m_byId;
    mutable QHash<QString, QString> m_idByWindowClass;
};
