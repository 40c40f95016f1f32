#pragma once

#include "common/RunContext.h"
#include "store/Store.h"
#include "store/StoreWatcher.h"

#include <QString>

#include <functional>
#include <optional>

class UiServices;

// The run as the windows see it: the RunContext below, plus how the store of the run is found at
// start-up (the settings, a store chosen for this run, the first start's question and the
// user-information dialog) and the services that show boxes and dialogs.
class AppContext : public RunContext {
public:
    // Shows the user-information dialog modally. Its OK opens the store it accepts through
    // openStore() before the dialog closes.
    using UserInfoDialog = std::function<void(AppContext&)>;

    explicit AppContext(UiServices& ui);

    UiServices& ui() { return m_ui; }

    // Tells the windows of changes that other workstations (or other programs on this one) make
    // to the contract types of the store of the run, once it is started; the window program
    // starts it, tests where they need it.
    StoreWatcher& storeWatcher() { return m_storeWatcher; }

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

    // Reads the store path from the settings (or takes the store chosen for this run), sends the
    // user to the user-information dialog while it is unset or names no valid store, opens the
    // store for the run and works out exportConfigured. A store held by another program is named
    // as such, with the offer to try again. False means the user gave no usable store and the
    // program must end. Nothing is written to the store.
    bool openDataStore();

    // Makes openDataStore() open `path` instead of the store named in the settings: a store chosen
    // for this run only. It stays so for the whole run; the user-information dialog then saves the
    // profile into the store it accepts but leaves the saved setting alone.
    void useStoreForThisRun(const QString& path) { m_storeForThisRun = path; }
    bool storeIsForThisRun() const { return m_storeForThisRun.has_value(); }

private:
    void showUserInfoDialog();

    UiServices& m_ui;
    StoreWatcher m_storeWatcher{store()};
    std::optional<QString> m_storeForThisRun;
    UserInfoDialog m_userInfoDialog;
    FirstStart m_firstStart;
};

// Runs `attempt` until it succeeds, fails for another reason than a store held by another
// program, or the user, told which file is in use, declines to try again. Returns the last
// outcome: a busy failure then means the user gave up.
Result<void> retryWhileStoreBusy(UiServices& ui, const std::function<Result<void>()>& attempt);
