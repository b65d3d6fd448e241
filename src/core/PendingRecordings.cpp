/*
 * Keeps recordings awaiting transcription as WAV files in a data folder, named by save time and
 * mode. Every query reads the folder again. The Failed subfolder is not part of the main listing,
 * since only files are listed. Ages come from the file's creation time, else its modification
 * time, else now, measured against the clock's wall time.
 */
#include "PendingRecordings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "platform/Clock.h"
#include "platform/Paths.h"

namespace {

const QString wavExtension = QStringLiteral("wav");
const QString promptEnding = QStringLiteral("-prompt");

// Names are unique per millisecond; saves within one millisecond take the next free ones
// rather than fail, which would lose the later recording.
constexpr int maximumNameTries = 1000;

}  // namespace

PendingRecordings::PendingRecordings(const Paths& paths, const Clock& clock)
    : m_folder(QDir(paths.dataHome()).filePath(QStringLiteral("Voxlin/Pending"))), m_clock(clock) {}

bool PendingRecordings::save(const QString& filePath, bool promptMode) const {
    if (!QDir().mkpath(m_folder)) {
        return false;
    }
    const QDir folder(m_folder);
    const QString ending = (promptMode ? promptEnding : QStringLiteral("-dictation")) +
                           QLatin1Char('.') + wavExtension;
    // Naming starts at the current millisecond and steps up by one for each name already taken: if
    // N is taken, N+1 is tried next.
    qint64 milliseconds = m_clock.wallTime().toMSecsSinceEpoch();
    for (int i = 0; i < maximumNameTries; ++i, ++milliseconds) {
        const QString target = folder.filePath(QString::number(milliseconds) + ending);
        // A dangling symlink does not report as existing, so it is checked apart; QFile::rename
        // would not replace it.
        if (QFileInfo(target).exists() || QFileInfo(target).isSymLink()) {
            continue;
        }
        // The first free name ends the loop; if its rename fails, no further names are tried.
        return QFile::rename(filePath, target);
    }
    return false;
}

QList<PendingRecordings::Item> PendingRecordings::all() const {
    return list(m_folder);
}

QList<PendingRecordings::Item> PendingRecordings::failed() const {
    return list(failedFolder());
}

QString PendingRecordings::failedFolder() const {
    return QDir(m_folder).filePath(QStringLiteral("Failed"));
}

bool PendingRecordings::setAside(const Item& item) const {
    if (!QDir().mkpath(failedFolder())) {
        return false;
    }
    // Keeping the file name keeps the mode ending; a file of the same name already in Failed makes
    // the rename fail.
    const QString target = QDir(failedFolder()).filePath(QFileInfo(item.path).fileName());
    return QFile::rename(item.path, target);
}

QList<PendingRecordings::Item> PendingRecordings::expire() const {
    QList<Item> expired;
    for (const Item& item : all()) {
        // An item whose removal fails is left out of the result and will be found again next time.
        if (age(item) > maximumAge && QFile::remove(item.path)) {
            expired.append(item);
        }
    }
    return expired;
}

QList<PendingRecordings::Item> PendingRecordings::expiringWithin(double seconds) const {
    QList<Item> soon;
    for (const Item& item : all()) {
        // For example, with seconds set to one day, items aged above six days and up to seven days
        // are reported.
        if (age(item) > maximumAge - seconds && age(item) <= maximumAge) {
            soon.append(item);
        }
    }
    return soon;
}

double PendingRecordings::age(const Item& item) const {
    return item.date.msecsTo(m_clock.wallTime()) / 1000.0;
}

QList<PendingRecordings::Item> PendingRecordings::list(const QString& folderPath) const {
    const QDir folder(folderPath);
    if (!folder.exists()) {
        return {};
    }
    const QDateTime now = m_clock.wallTime();
    QList<Item> items;
    for (const QFileInfo& info : folder.entryInfoList(QDir::Files, QDir::Name)) {
        if (info.suffix() != wavExtension) {
            continue;
        }
        QDateTime date = info.birthTime();
        if (!date.isValid()) {
            date = info.lastModified();
        }
        if (!date.isValid()) {
            date = now;
        }
        // completeBaseName drops only the ".wav", so "123-prompt.wav" is checked as "123-prompt".
        items.append(Item{info.filePath(), info.completeBaseName().endsWith(promptEnding), date});
    }
    // Entries arrive in name order, and the stable sort keeps that order for equal dates.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.date < b.date; });
    return items;
}

void PendingRecordings::remove(const Item& item) {
    QFile::remove(item.path);
}
