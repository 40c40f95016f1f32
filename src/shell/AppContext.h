#pragma once

#include "store/Store.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

class UiServices;

// The program-wide state shared by every window: the store opened for the whole run on the path
// the settings name, whether an export file is configured, the services that show boxes and
// dialogs, and the clock that dates contracts.
class AppContext {
public:
    // Shows the user-information dialog modally. Its OK saves the chosen path in the settings and
    // runs openDataStore() itself before the dialog closes.
    using UserInfoDialog = std::function<void(AppContext&)>;

    explicit AppContext(UiServices& ui);

    UiServices& ui() { return m_ui; }
    Store& storeDb() { return m_store; }

    QString dataPath() const { return m_dataPath; }
    bool exportConfigured() const { return m_exportConfigured; }
    void setExportConfigured(bool configured) { m_exportConfigured = configured; }

    void setUserInfoDialog(UserInfoDialog dialog) { m_userInfoDialog = std::move(dialog); }

    // Today's date, as printed in contract footers; tests set a clock of their own.
    QDate today() const { return m_clock ? m_clock() : QDate::currentDate(); }
    void setClock(std::function<QDate()> clock) { m_clock = std::move(clock); }

    // Reads the store path from the settings, sends the user to the user-information dialog while
    // it is unset or names no valid store, opens the store for the run, makes sure Userinfo holds
    // its row and works out exportConfigured. False means the user gave no usable store and the
    // program must end.
    bool openDataStore();

    // Makes the next openDataStore() open `path` instead of the store named in the settings,
    // without changing the settings: a store chosen for one run. Later calls (the user-information
    // dialog's OK) go back to the settings.
    void useStoreForThisRun(const QString& path) { m_storeForThisRun = path; }

private:
    void showUserInfoDialog();
    Result<void> openStoreFile();

    UiServices& m_ui;
    Store m_store;
    QString m_dataPath;
    std::optional<QString> m_storeForThisRun;
    bool m_exportConfigured = false;
    UserInfoDialog m_userInfoDialog;
    std::function<QDate()> m_clock;
};
