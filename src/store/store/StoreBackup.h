#pragma once

#include "store/Result.h"
#include "store/StoreRows.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Backup copies of a store, a file or a database on a server; every copy is a store file. A copy
// of a store file is made by the engine itself (VACUUM INTO on a read-only connection of its own),
// a copy of a store on a server by copyStore(), which reads it in one snapshot; either way it is
// one consistent state of the store even while another connection is writing, and it never holds
// half of a transaction. Each copy is written under a
// hidden temporary name in its folder and renamed into place once complete, so a backup is never
// half a file. A store that is restored, and an earlier copy that a copy replaces, keep their
// file: their contents are replaced inside the engine's locking, so that connections that have
// them open are never left reading a file that has been renamed away.
//
// A copy is named after the store and the time it was made: "Office 2026-12-16 1432.dkt" for the
// automatic copies, with a label for the others ("Office 2026-12-16 1432 manual.dkt", "... before
// restore.dkt") and " (2)", " (3)", ... when the name is taken. The names are the only record of
// which copies exist and when they were made. A store on a server takes its name from its
// address as messages show it (shownStoreLocation(), so no secret), made fit for a file name.

enum class BackupKind {
    Automatic,     // the daily copy and the scheduled copies; the last few are kept
    Manual,        // asked for by the user; never removed by the program
    BeforeRestore, // the store as it was before a restore replaced it; never removed
};

// How many automatic copies of a store are kept; older ones are removed.
inline constexpr int keptAutomaticBackups = 10;

// The folder that holds the automatic copies of the store at `storePath`: "backups" beside a store
// file; for a store on a server, a folder named after the store in "backups" of the user's own
// data folder (QStandardPaths::AppLocalDataLocation).
QString backupsFolder(const QString& storePath);

// The name of a copy of the store at `storePath` made at `made`, before any " (n)" is added.
QString backupFileName(const QString& storePath, const QDateTime& made, BackupKind kind);

// Makes a copy of the store at `storePath` (a file or a server location) in `folder` (created
// when missing), named by backupFileName() and unique there. Returns the copy's path.
Result<QString> backUpStore(const QString& storePath, const QString& folder, const QDateTime& made,
                            BackupKind kind);

// Makes a copy of the store at `storePath` as the file `file`. A new `file` is renamed into place
// once whole. An existing `file` is replaced only when it is itself a store (an earlier copy); any
// other file, and the store itself, are refused. Since an earlier copy may be open in a window or
// at another workstation, its contents are replaced as a restore replaces a store's (see
// restoreStoreFile), and another connection that keeps it beyond the busy wait makes the copy
// fail as Failure::Kind::StoreBusy, the file unchanged.
Result<QString> backUpStoreToFile(const QString& storePath, const QString& file);

// One copy of a store, as the restore list shows it.
struct BackupEntry {
    QString path;
    QDateTime made; // from the name, to the minute
    BackupKind kind = BackupKind::Automatic;
    qint64 size = 0; // bytes
    // Read from the copy; nullopt when it cannot be read (a damaged copy).
    std::optional<int> contractTypes;
    std::optional<int> savedContracts;
    std::optional<QString> office; // officeName() of its office profile
};

// The copies of the store at `storePath` in its backups folder, newest first. Files whose names
// are not copies of this store are left out.
QList<BackupEntry> listBackups(const QString& storePath);

// Whether the backups folder of the store already holds an automatic copy made on `day`.
bool automaticBackupMadeOn(const QString& storePath, const QDate& day);

// Removes the oldest automatic copies of the store beyond the newest `keep`; the other kinds stay.
Result<void> pruneAutomaticBackups(const QString& storePath, int keep = keptAutomaticBackups);

// The copy made before the first change of a day: when the backups folder holds no automatic copy
// made on `now`'s day, makes one and prunes the older ones. Returns the new copy's path, or
// nullopt when the day's copy exists already.
Result<std::optional<QString>> makeDailyBackup(const QString& storePath, const QDateTime& now);

// Succeeds when the file at `path` can stand in for a store: the engine's integrity check finds
// nothing wrong and it holds the three system tables. The failure says what is wrong.
Result<void> checkBackup(const QString& path);

// A copy about to be restored, as the user is shown it before being asked.
struct BackupDescription {
    QString path;
    // When it was made: from its name when it is named as a copy, otherwise when the file was
    // last written.
    QDateTime made;
    QString office; // officeName() of its office profile; empty when it names none
};

// Checks the copy at `path` as checkBackup() does and reads when it was made and whose office it
// holds. The failure says what is wrong with the copy.
Result<BackupDescription> describeBackup(const QString& path);

// The office's name an office profile holds, without surrounding blanks; empty for the blank
// profile of a store whose office has not been named.
QString officeName(const OfficeProfileRow& profile);

// Restores the copy at `backupPath` into a new store at `location`: an empty database on a
// server (or a file that does not exist yet). The copy is checked as checkBackup() does, then
// written by copyStore() in one transaction; a database that holds any table is refused, saying
// so, and left as it is. A store on a server is restored this way rather than in place: the
// program never empties a database that other workstations may be using.
Result<void> restoreIntoEmptyStore(const QString& backupPath, const QString& location);

// Replaces the contents of the store file at `storePath` with those of the copy at `backupPath`,
// while other connections (other windows, other workstations) may have the store open. Checks
// the copy first. Then one connection holds the store for writing, so no other connection can
// change it; copies the store as it is then (BackupKind::BeforeRestore, in its backups folder);
// and in the same transaction of the engine drops the store's tables and copies the copy's in.
// Every other connection sees the store as it was or as restored, never a mix; a change it made
// before the restore took hold is in the copy of the store as it was, one it makes after the
// restore is in the restored store. The journal of a program that died in the middle of a change
// is played back when the store is opened for the restore, before the copy of the store is made,
// so it can never be played into the restored store. When another connection keeps the store for
// longer than the busy wait (Store::setBusyWait), the restore fails as Failure::Kind::StoreBusy,
// saying that another window or workstation is using the store, and nothing is changed or kept.
// Returns the path of the copy of the store as it was.
Result<QString> restoreStoreFile(const QString& storePath, const QString& backupPath,
                                 const QDateTime& now);
