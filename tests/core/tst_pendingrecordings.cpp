/*
 * Tests PendingRecordings, the store that moves a finished recording out of the temporary folder
 * into Voxlin/Pending under the data home and names it by wall-clock milliseconds and mode. The
 * same store lists its recordings oldest first, reports the ones that expire within a given time,
 * deletes those past seven days, and removes one on request. Each test builds its own Fixture,
 * where SimPaths, SimClock and the store share one data folder and one clock. The clock sets the
 * file names, and the files' own dates set their ages. Tests therefore move the clock with
 * shiftWallTime or setNow before calling all, expiringWithin or expire.
 */
#include <QDir>
#include <QFile>
#include <QTest>

#include "core/PendingRecordings.h"
#include "platform/sim/SimClock.h"
#include "platform/sim/SimPaths.h"

namespace {

// The store over a fresh data folder, with a virtual wall clock set to the real time, since
// the file system dates the saved files.
struct Fixture {
    // Supplies the data home and temporary folder that both the store and recording() use.
    SimPaths paths;
    // The virtual clock the store reads for file names and for judging ages; only shiftWallTime
    // moves it.
    SimClock clock;
    // Declared after paths and clock, so both are built before the store that takes them.
    PendingRecordings pending{paths, clock};

    Fixture() {
        // msecsTo gives milliseconds and shiftWallTime takes seconds, hence the division.
        // Afterwards wallTime() reads roughly the real time, so names from the clock and dates
        // from the file system agree.
        clock.shiftWallTime(clock.wallTime().msecsTo(QDateTime::currentDateTimeUtc()) / 1000.0);
    }

    /// A recording in the temporary folder, as the recorder leaves it.
    QString recording(const QByteArray& audio = "RIFF....WAVE") {
        // Static, so it is shared by every Fixture in the run and each call gets a new name:
        // voxlin-1.wav, then voxlin-2.wav, and so on.
        static int counter = 0;
        const QString path =
            paths.temporaryDirectory() + QStringLiteral("/voxlin-%1.wav").arg(++counter);
        QFile file(path);
        // If the file cannot be opened, nothing is written but the path is still returned, and a
        // later save of it fails.
        if (file.open(QIODevice::WriteOnly)) {
            file.write(audio);
        }
        return path;
    }
    // Files only and sorted by name, so a directory in the folder is not counted, and a folder
    // that does not exist yields an empty list.
    QStringList names() const { return QDir(pending.folder()).entryList(QDir::Files, QDir::Name); }
    /// Moves the wall clock so that it reads the given seconds after the date.
    void setNow(const QDateTime& date, double secondsAfter) {
        // Shifts by the distance from now to the date, plus the offset. For a date 10 s in the
        // past and 86400 s after it, the shift is 86410 s and the clock reads the date plus one
        // day.
        clock.shiftWallTime(clock.wallTime().msecsTo(date) / 1000.0 + secondsAfter);
    }
};

}  // namespace

class PendingRecordingsTest : public QObject {
    Q_OBJECT
private slots:
    // One row per mode; the name ending is the only thing that differs between them.
    void saveMovesTheFileUnderANameOfTimeAndMode_data() {
        QTest::addColumn<bool>("promptMode");
        QTest::addColumn<QString>("ending");
        QTest::newRow("dictation") << false << "-dictation.wav";
        QTest::newRow("prompt") << true << "-prompt.wav";
    }
    void saveMovesTheFileUnderANameOfTimeAndMode() {
        QFETCH(bool, promptMode);
        QFETCH(QString, ending);
        Fixture f;
        // The store creates its folder on first save, not before.
        QVERIFY(!QDir(f.paths.dataHome() + "/Voxlin").exists());
        const QString source = f.recording("the audio");
        QVERIFY(f.pending.save(source, promptMode));
        // The source is moved, not copied: it no longer exists in the temporary folder.
        QVERIFY(!QFile::exists(source));
        QCOMPARE(f.pending.folder(), f.paths.dataHome() + "/Voxlin/Pending");
        // The single name is the clock's milliseconds since the epoch followed by the mode ending.
        QCOMPARE(f.names(),
                 QStringList{QString::number(f.clock.wallTime().toMSecsSinceEpoch()) + ending});
        QFile saved(f.pending.folder() + "/" + f.names().first());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("the audio"));

        const auto items = f.pending.all();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].path, saved.fileName());
        QCOMPARE(items[0].promptMode, promptMode);
        // The item's date comes from the file system, not from the name, so it is only checked
        // against real time with a one-minute margin.
        QVERIFY(qAbs(items[0].date.msecsTo(QDateTime::currentDateTimeUtc())) < 60000);
    }

    // The clock does not move between the three saves, so they all want the same name. A taken
    // name is bumped by one millisecond instead of overwritten, giving now, now + 1 and now + 2.
    void savesWithinOneMillisecondAreAllKept() {
        Fixture f;
        for (int i = 0; i < 3; ++i) {
            QVERIFY(f.pending.save(f.recording(), false));
        }
        const qint64 now = f.clock.wallTime().toMSecsSinceEpoch();
        QCOMPARE(f.names(), (QStringList{QString::number(now) + "-dictation.wav",
                                         QString::number(now + 1) + "-dictation.wav",
                                         QString::number(now + 2) + "-dictation.wav"}));
    }

    // A plain file at the Voxlin path stops the folder from being made.
    void saveFailsWhenTheFolderCannotBeMade() {
        Fixture f;
        QFile blocker(f.paths.dataHome() + "/Voxlin");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString source = f.recording();
        QVERIFY(!f.pending.save(source, false));
        // On failure the recording is left where it was, so it is not lost.
        QVERIFY(QFile::exists(source));
        QVERIFY(f.pending.all().isEmpty());
    }

    // A source that does not exist makes save return false and puts nothing in the folder.
    void saveFailsWhenTheFileIsGone() {
        Fixture f;
        QVERIFY(!f.pending.save(f.paths.temporaryDirectory() + "/voxlin-gone.wav", false));
        QVERIFY(f.names().isEmpty());
    }

    void allListsOldestFirstAndLeavesOtherFilesAlone() {
        Fixture f;
        QVERIFY(f.pending.save(f.recording(), true));
        // Saved later under an earlier name, as after the clock was set back.
        f.clock.shiftWallTime(-10);
        QVERIFY(f.pending.save(f.recording(), false));
        // Other files and names with no extension are ignored by all, and so is an upper-case
        // extension.
        for (const char* other : {"notes.txt", "upper.WAV", "noextension"}) {
            QFile file(f.pending.folder() + "/" + QString::fromLatin1(other));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // A directory with a .wav name is not listed as a recording either.
        QVERIFY(QDir(f.pending.folder()).mkdir("folder.wav"));

        // The file system dates them to the millisecond, so they may share a date; then the
        // earlier name comes first.
        const auto items = f.pending.all();
        // Only the two saved recordings count; the three other files and the directory are
        // skipped.
        QCOMPARE(items.size(), 2);
        // On a tie of dates the order falls back to the name. The dictation's name is 10 s
        // earlier, so it comes first even though it was saved second.
        if (items[0].date == items[1].date) {
            QVERIFY(!items[0].promptMode);
            QVERIFY(items[1].promptMode);
        } else {
            QVERIFY(items[0].promptMode);
            QVERIFY(!items[1].promptMode);
            QVERIFY(items[0].date < items[1].date);
        }
        // Listing leaves everything in place: two recordings plus the three other files. The
        // directory is not returned by names().
        QCOMPARE(f.names().size(), 5);
    }

    void aMissingFolderListsNothing() {
        Fixture f;
        // all on a missing folder returns nothing and does not create the folder.
        QVERIFY(f.pending.all().isEmpty());
        QVERIFY(!QDir(f.pending.folder()).exists());
    }

    // Exactly seven days is still kept; one second more expires.
    void recordingsExpireAfterSevenDays_data() {
        QTest::addColumn<double>("age");
        QTest::addColumn<bool>("kept");
        QTest::newRow("six days") << 6 * 86400.0 << true;
        QTest::newRow("six and a half days") << 6.5 * 86400.0 << true;
        QTest::newRow("exactly seven days") << 7 * 86400.0 << true;
        QTest::newRow("a second more") << 7 * 86400.0 + 1 << false;
        QTest::newRow("eight days") << 8 * 86400.0 << false;
    }
    void recordingsExpireAfterSevenDays() {
        QFETCH(double, age);
        QFETCH(bool, kept);
        Fixture f;
        QVERIFY(f.pending.save(f.recording(), false));
        QFile other(f.pending.folder() + "/notes.txt");
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        // Ages are measured from the file's date, so the clock is set that many seconds after it.
        f.setNow(f.pending.all().first().date, age);
        QCOMPARE(f.pending.all().size(), 1);  // listing deletes nothing
        // Counts only recordings that will expire within the next day and have not yet expired.
        // Six days is not over six, so it gives 0; 6.5 and 7 days give 1; past seven days gives 0.
        QCOMPARE(f.pending.expiringWithin(86400).size(), age > 6 * 86400.0 && kept ? 1 : 0);
        // expire returns what it deleted: nothing while kept, the one recording once past seven
        // days.
        QCOMPARE(f.pending.expire().size(), kept ? 0 : 1);
        QCOMPARE(f.pending.all().size(), kept ? 1 : 0);
        // notes.txt survives in both cases, so two names remain when kept and one when expired.
        QCOMPARE(f.names().size(), kept ? 2 : 1);
        QVERIFY(QFile::exists(other.fileName()));
    }

    void removeDeletesTheFileAndIgnoresFailure() {
        Fixture f;
        QVERIFY(f.pending.save(f.recording(), false));
        const auto item = f.pending.all().first();
        // remove is static and takes the listed item, not the store.
        PendingRecordings::remove(item);
        QVERIFY(f.pending.all().isEmpty());
        // A second remove of a file already gone must not fail the test or throw.
        PendingRecordings::remove(item);
    }
};

// Runs the slots without a GUI application object.
QTEST_GUILESS_MAIN(PendingRecordingsTest)
#include "tst_pendingrecordings.moc"
