#pragma once

#include "store/Result.h"
#include "store/Store.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>

// What every piece of work of one run shares, windows or none: the store opened for the run,
// whether its office profile names an export file, the clock that dates contracts and backup
// copies, and the daily copy made before the first change of each day. It shows nothing: a daily
// copy that cannot be made is handed to the notice its owner sets.
class RunContext {
public:
    RunContext();
    virtual ~RunContext() = default;
    RunContext(const RunContext&) = delete;
    RunContext& operator=(const RunContext&) = delete;

    Store& store() { return m_store; }

    // The location of the store of the run, as last opened (or tried).
    QString dataPath() const { return m_dataPath; }
    // Whether the office profile of the store names an export file.
    bool exportConfigured() const { return m_exportConfigured; }
    void setExportConfigured(bool configured) { m_exportConfigured = configured; }

    // Today's date, as printed in contract footers; tests set a clock of their own.
    QDate today() const { return m_clock ? m_clock() : QDate::currentDate(); }
    void setClock(std::function<QDate()> clock) { m_clock = std::move(clock); }
    // The date and time that name backup copies: today() at the present time of day, unless a
    // test sets a clock of its own.
    QDateTime now() const;
    void setTimeClock(std::function<QDateTime()> clock) { m_timeClock = std::move(clock); }

    // Whether the first change of each day to a store makes a copy of it first (in its backups
    // folder, backupsFolder(), the last few kept). The window program turns this on; commands only
    // read. A copy that cannot be made does not stop the change: `notice` hears of it, once per
    // run, with the folder the copy was meant for and why it failed.
    using BackupFailureNotice = std::function<void(const QString& folder, const Failure& why)>;
    void setDailyBackups(bool on) { m_dailyBackups = on; }
    void setBackupFailureNotice(BackupFailureNotice notice) { m_backupFailed = std::move(notice); }
    // What runs before a change to any store of this run: the daily copy. The store of the run
    // runs it by itself; a store opened on a connection of its own is handed it.
    Store::BeforeChange beforeStoreChange();

    // How the store is opened: read-write (the default), or read-only for commands that only read.
    void setStoreAccess(Store::Access access) { m_storeAccess = access; }

    // Opens the store at `path` as the store of the run, replacing the open one, and reads its
    // office profile for exportConfigured; dataPath follows. On failure no store is open. The
    // caller has checked that the location is a store.
    Result<void> openStore(const QString& path);

    // Replaces the store of the run with the backup copy at `backupPath` (restoreStoreFile: the
    // copy checked first, the store as it was kept as a copy in its backups folder, other windows
    // and workstations kept out meanwhile, a store they hold refused as busy) and opens it again.
    // Returns the path of the copy of the store as it was. Whether or not it succeeds, the store
    // at the same path is open afterwards when it can be opened.
    Result<QString> restoreStore(const QString& backupPath);

protected:
    void setDataPath(const QString& path) { m_dataPath = path; }

private:
    void makeDailyBackup(Store& store);

    Store m_store;
    QString m_dataPath;
    Store::Access m_storeAccess = Store::Access::ReadWrite;
    bool m_exportConfigured = false;
    std::function<QDate()> m_clock;
    std::function<QDateTime()> m_timeClock;
    bool m_dailyBackups = false;
    BackupFailureNotice m_backupFailed;
    // The day each store's daily copy was settled in this run (made, found, or failed), so that
    // later changes that day do not look again.
    QHash<QString, QDate> m_dailyBackupDay;
    bool m_backupFailureTold = false;
};
