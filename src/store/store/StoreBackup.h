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
// half a file.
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

// Makes a copy of the store file at `storePath` as `file`. An existing `file` is replaced, in one
// rename, only when it is itself a store (an earlier copy); any other file, and the store itself,
// are refused.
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

// Replaces the store file at `storePath`, which must not be open, with the copy at `backupPath`:
// checks the copy, makes a copy of the store as it is (BackupKind::BeforeRestore, in its backups
// folder), writes the copy beside the store under a temporary name and renames it over the store
// in one step. Nothing is replaced when any step fails. Returns the path of the copy of the store
// as it was.
Result<QString> restoreStoreFile(const QString& storePath, const QString& backupPath,
                                 const QDateTime& now);

// Whether the store can be copied by these means: a store file can. A store kept on a database
// server cannot; its server's own tools back it up (backupsNotPossibleMessage()).
bool backupsPossible(const Store& store);
QString backupsNotPossibleMessage();
