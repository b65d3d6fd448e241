#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class Clock;
class Paths;

// The folder of recordings that could not be transcribed yet, kept for a later try. Holds no
// state of its own: every operation looks at the folder. Saved names are built only from the
// clock and the mode, never from outside input.
class PendingRecordings {
public:
    /// One saved recording.
    struct Item {
        QString path;
        /// Made in prompt mode (the name ends with "-prompt").
        bool promptMode = false;
        /// When it was saved: the file's creation time.
        QDateTime date;

        bool operator==(const Item&) const = default;
    };

    /// Saved recordings older than this many seconds are deleted untranscribed, after a
    /// notice a day ahead.
    static constexpr double maximumAge = 7 * 24 * 3600;

    /// The folder is "Voxlin/Pending" in the user's data directory.
    PendingRecordings(const Paths& paths, const Clock& clock);

    /// The folder's path; it exists once something was saved.
    QString folder() const { return m_folder; }
    /// Moves the file into the folder under a new name "<ms since 1970>-prompt.wav" or
    /// "-dictation.wav", creating the folder first; true when the file is there.
    bool save(const QString& filePath, bool promptMode) const;
    /// The saved recordings, oldest first. Files that are not ".wav" are ignored.
    QList<Item> all() const;
    /// Deletes the saved recordings older than maximumAge; the ones deleted.
    QList<Item> expire() const;
    /// The saved recordings that expire within the given seconds, oldest first.
    QList<Item> expiringWithin(double seconds) const;
    /// Deletes the item's file; a failure is ignored.
    static void remove(const Item& item);
    /// Moves the item into the "Failed" folder inside, where the retries no longer try it and
    /// nothing expires it; true when it is there.
    bool setAside(const Item& item) const;
    /// The recordings set aside, oldest first.
    QList<Item> failed() const;
    /// The folder of the recordings set aside.
    QString failedFolder() const;

private:
    QList<Item> list(const QString& folderPath) const;
    double age(const Item& item) const;

    QString m_folder;
    const Clock& m_clock;
};
