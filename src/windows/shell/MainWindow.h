#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class AppContext;
class HelpWindow;
class QAction;
class QLabel;
class QMenu;
struct BackupEntry;

// The program's main window: its menus lead to every other window. It offers one item per
// contract type of the store and keeps those items in step with the store (also with the types
// that other workstations add or delete, as the store watcher of the context tells), opens the editors and
// deletes contract types only while no contract is open, and ends the program only when the user
// confirms.
//
// The windows that the menus open are handed in by whoever builds them, as functions that show the
// window modally with this window as owner and return when it has closed. An item whose window has
// not been handed in stays disabled.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    using ShowWindow = std::function<void()>;
    using ContractStarter = std::function<void(const QString& type)>;

    // Builds the menus and the contract type items from the open store of `context`.
    explicit MainWindow(AppContext& context, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The contract type chosen last from its menu item; empty until the first choice.
    QString chosenContractType() const { return m_chosenContractType; }

    // Start-up, before the window is shown: opens the store of the run through
    // AppContext::openDataStore(), whose user-information dialog is the one of this window's menu
    // and so has this window as owner, then lists the contract types. False when the user gave no
    // usable store and the program must end.
    bool openStartUpStore();

    // Brings the contract type items in line with the contract types of the store. Items are never
    // removed: items beyond the number of types are hidden, disabled and reused later. With no type
    // the menu shows a single separator.
    void rebuildContractMenu();

    // True when no window of a contract in progress exists, shown or hidden; otherwise asks the
    // user to close them first and returns false.
    bool ensureNoContractsOpen();

    // Starts generating contracts of the chosen type. Without a starter the contract type items
    // are listed but disabled.
    void setContractStarter(ContractStarter starter);

    // The office profile and store; the contract type items are rebuilt after it, as the store may
    // have changed.
    void setUserInfoDialog(ShowWindow dialog);
    // Adding and deleting contract types; the contract type items are rebuilt after each. Like the
    // editors, deleting a type is offered only while no contract is open.
    void setAddContractTypeDialog(ShowWindow dialog);
    void setDeleteContractTypeDialog(ShowWindow dialog);
    // The question and body editors; opened only while no contract is open.
    void setQuestionEditor(ShowWindow editor);
    void setBodyEditor(ShowWindow editor);
    // Edit > Find and Replace... (Ctrl+H) and Edit > Find... (Ctrl+F): find and replace across
    // the contract types, opened with whether it starts on replacing; like the editors, only
    // while no contract is open. The contract type items are rebuilt after it.
    using FindWindow = std::function<void(bool replacing)>;
    void setFindReplaceDialog(FindWindow dialog);
    // Opening and deleting saved contracts.
    void setOpenSavedContractDialog(ShowWindow dialog);
    void setDeleteSavedContractDialog(ShowWindow dialog);

    // File > Back Up Store...: a copy of the store in a folder the user chooses.
    void backUpStore();
    // File > Restore from Backup...: refused while a contract is open; otherwise the user chooses
    // a copy, which restoreFromCopy() checks, asks about and restores.
    void restoreFromBackup();
    // Chooses the copy to restore from the list of copies in `folder`; nullopt on Cancel. By
    // default the restore dialog; tests put a script in its place.
    using BackupChooser = std::function<std::optional<QString>(const QList<BackupEntry>& backups,
                                                               const QString& folder)>;
    void setBackupChooser(BackupChooser chooser) { m_backupChooser = std::move(chooser); }

    // What ends the program once the user has confirmed the exit. By default every other window is
    // hidden, without its own close handling, and every event loop returns, the nested ones
    // included (QCoreApplication::exit). Tests put something harmless in its place.
    void setExitAction(std::function<void()> action);

    // Configuration > Export Contract Type... and Import Contract Type...: a contract type to or
    // from a .qmtype file; the contract type items are rebuilt after an import.
    void exportContractType();
    void importContractType();

    // Opens the help at its start page; F1 does the same from any window of the program.
    void showHelp();
    // Shows the About window modally.
    void showAbout();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* addItem(QMenu* menu, const QString& name, const QString& caption);
    void buildMenus();
    QAction* newContractItem();
    void chooseContractType(QAction* item);
    void updateContractItemsEnabled();
    void updateBackupItemsEnabled();
    void endProgram();
    void findAndReplace(bool replacing);

    AppContext& m_context;
    QString m_chosenContractType;

    QLabel* m_hint = nullptr;
    QMenu* m_newContractsMenu = nullptr;
    QList<QAction*> m_contractTypeItems; // item 0 is the template; 1..n carry the contract types
    int m_contractTypeCount = 0;

    QAction* m_openSavedContractItem = nullptr;
    QAction* m_deleteSavedContractItem = nullptr;
    QAction* m_backupItem = nullptr;
    QAction* m_restoreItem = nullptr;
    QAction* m_userInfoItem = nullptr;
    QAction* m_addContractTypeItem = nullptr;
    QAction* m_questionEditorItem = nullptr;
    QAction* m_bodyEditorItem = nullptr;
    QAction* m_deleteContractTypeItem = nullptr;
    QAction* m_findItem = nullptr;
    QAction* m_findReplaceItem = nullptr;

    ContractStarter m_contractStarter;
    ShowWindow m_userInfoDialog;
    ShowWindow m_addContractTypeDialog;
    ShowWindow m_deleteContractTypeDialog;
    ShowWindow m_questionEditor;
    ShowWindow m_bodyEditor;
    FindWindow m_findReplaceDialog;
    ShowWindow m_openSavedContractDialog;
    ShowWindow m_deleteSavedContractDialog;
    BackupChooser m_backupChooser;
    std::function<void()> m_exitAction;
    bool m_exitConfirmed = false;

    QPointer<HelpWindow> m_helpWindow;
};
