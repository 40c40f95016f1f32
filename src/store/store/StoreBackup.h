#pragma once

#include "store/Result.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class Store;

// Backup copies of a store file. A copy is made by the engine itself (VACUUM INTO on a read-only
// connection of its own), so it is one consistent state of the store even while another
// connection is writing, and it never holds half of a transaction. Each copy is written under a
// hidden temporary name in its folder and renamed into place once complete, so a backup is never
// half a file. A store that is restored, and an earlier copy that a copy replaces, keep their
// file: their contents are replaced inside the engine's locking, so that connections that have
// them open are never left reading a file that has been renamed away.
//
// A copy is named after the store and the time it was made: "Office 2026-12-16 1432.dkt" for the
// automatic copies, with a label for the others ("Office 2026-12-16 1432 manual.dkt", "... before
// restore.dkt") and " (2)", " (3)", ... when the name is taken. The names are the only record of
// which copies exist and when they were made.

enum class BackupKind {
    Automatic,     // the daily copy and the scheduled copies; the last few are kept
    Manual,        // asked for by the user; never removed by the program
    BeforeRestore, // the store as it was before a restore replaced it; never removed
};

// How many automatic copies of a store are kept; older ones are removed.
inline constexpr int keptAutomaticBackups = 10;

// The folder beside the store that holds its automatic copies: "backups".
QString backupsFolder(const QString& storePath);

// The name of a copy of the store at `storePath` made at `made`, before any " (n)" is added.
QString backupFileName(const QString& storePath, const QDateTime& made, BackupKind kind);

// Makes a copy of the store file at `storePath` in `folder` (created when missing), named by
// backupFileName() and unique there. Returns the copy's path.
Result<QString> backUpStore(const QString& storePath, const QString& folder, const QDateTime& made,
                            BackupKind kind);

// Makes a copy of the store file at `storePath` as `file`. A new `file` is renamed into place once
// whole. An existing `file` is replaced only when it is itself a store (an earlier copy); any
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

// Whether the store can be copied by these means: a store file can. A store kept on a database
// server cannot; its server's own tools back it up (backupsNotPossibleMessage()).
bool backupsPossible(const Store& store);
QString backupsNotPossibleMessage();
