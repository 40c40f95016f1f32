#pragma once

#include "store/Store.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>

class UiServices;

// The program-wide state shared by every window: the store opened for the whole run on the path
// the settings name, whether an export file is configured, the services that show boxes and
// dialogs, and the clock that dates contracts.
class AppContext {
public:
    // Shows the user-information dialog modally. Its OK opens the store it accepts through
    // openStore() before the dialog closes.
    using UserInfoDialog = std::function<void(AppContext&)>;

    explicit AppContext(UiServices& ui);

    UiServices& ui() { return m_ui; }
    Store& storeDb() { return m_store; }

    QString dataPath() const { return m_dataPath; }
    bool exportConfigured() const { return m_exportConfigured; }
    void setExportConfigured(bool configured) { m_exportConfigured = configured; }

    void setUserInfoDialog(UserInfoDialog dialog) { m_userInfoDialog = std::move(dialog); }

    // What the user chose on a first start, when no store is set yet: to choose or create one in
    // the user-information dialog, to use a store for this run only (the sample office), or to
    // quit.
    struct FirstStartChoice {
        enum class Kind { ChooseStore, UseForThisRun, Quit } kind = Kind::ChooseStore;
        QString path; // the store for this run
    };
    // Asks it; without one, a first start goes straight to the user-information dialog.
    using FirstStart = std::function<FirstStartChoice(AppContext&)>;
    void setFirstStart(FirstStart firstStart) { m_firstStart = std::move(firstStart); }

    // Today's date, as printed in contract footers; tests set a clock of their own.
    QDate today() const { return m_clock ? m_clock() : QDate::currentDate(); }
    void setClock(std::function<QDate()> clock) { m_clock = std::move(clock); }
    // The date and time that name backup copies: today() at the present time of day, unless a
    // test sets a clock of its own.
    QDateTime now() const;
    void setTimeClock(std::function<QDateTime()> clock) { m_timeClock = std::move(clock); }

    // Whether the first change of each day to a store makes a copy of it first (in the backups
    // folder beside it, the last few kept). The window program turns this on; commands only read.
    // A copy that cannot be made does not stop the change: the user is told once per run.
    void setDailyBackups(bool on) { m_dailyBackups = on; }
    // What runs before a change to any store of this run: the daily copy. The store of the run
    // runs it by itself; a store opened on a connection of its own is handed it.
    Store::BeforeChange beforeStoreChange();

    // Replaces the store of the run with the backup copy at `backupPath` (checked first; the store
    // as it was is kept as a copy in its backups folder) and opens it again. Returns the path of
    // the copy of the store as it was. Whether or not it succeeds, the store at the same path is
    // open afterwards when it can be opened.
    Result<QString> restoreStore(const QString& backupPath);

    // Reads the store path from the settings (or takes the store chosen for this run), sends the
    // user to the user-information dialog while it is unset or names no valid store, opens the
    // store for the run and works out exportConfigured. A store held by another program is named
    // as such, with the offer to try again. False means the user gave no usable store and the
    // program must end. Nothing is written to the store.
    bool openDataStore();

    // Opens the store file at `path` as the store of the run, replacing the open one, and reads
    // its office profile for exportConfigured; dataPath follows. On failure no store is open.
    // The caller has checked that the file is a store.
    Result<void> openStore(const QString& path);

    // Makes openDataStore() open `path` instead of the store named in the settings: a store chosen
    // for this run only. It stays so for the whole run; the user-information dialog then saves the
    // profile into the store it accepts but leaves the saved setting alone.
    void useStoreForThisRun(const QString& path) { m_storeForThisRun = path; }
    bool storeIsForThisRun() const { return m_storeForThisRun.has_value(); }

    // How the store is opened: read-write (the default), or read-only for commands that only read.
    void setStoreAccess(Store::Access access) { m_storeAccess = access; }

private:
    void showUserInfoDialog();
    void makeDailyBackup(Store& store);

    UiServices& m_ui;
    Store m_store;
    QString m_dataPath;
    std::optional<QString> m_storeForThisRun;
    Store::Access m_storeAccess = Store::Access::ReadWrite;
    bool m_exportConfigured = false;
    UserInfoDialog m_userInfoDialog;
    FirstStart m_firstStart;
    std::function<QDate()> m_clock;
    std::function<QDateTime()> m_timeClock;
    bool m_dailyBackups = false;
    // The day each store's daily copy was settled in this run (made, found, or failed), so that
    // later changes that day do not look again.
    QHash<QString, QDate> m_dailyBackupDay;
    bool m_backupFailureTold = false;
};

// Runs `attempt` until it succeeds, fails for another reason than a store held by another
// program, or the user, told which file is in use, declines to try again. Returns the last
// outcome: a busy failure then means the user gave up.
Result<void> retryWhileStoreBusy(UiServices& ui, const std::function<Result<void>()>& attempt);
