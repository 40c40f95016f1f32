#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>

class AppContext;
class HelpWindow;
class QAction;
class QMenu;

// The program's main window (MainForm): its menu bar is the way to every other window. It lists
// one New Contracts item per contract type, keeps that list in step with the store, refuses the
// question and body editors and the deletion of contract types while contracts are open, and asks
// before the program ends.
//
// The windows that the menu opens are handed in by whoever builds them, as functions that show the
// window modally with this window as owner and return when it has closed. An item whose window has
// not been handed in stays disabled.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    using ShowWindow = std::function<void()>;
    using ContractStarter = std::function<void(const QString& type)>;

    // Builds the menus and the New Contracts items from the open store of `context`.
    explicit MainWindow(AppContext& context, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The contract type chosen last from New Contracts; empty until the first choice.
    QString dbase() const { return m_dbase; }

    // Brings the New Contracts items in line with the contract types of the store. Items are never
    // removed: items beyond the number of types are hidden, disabled and reused later. With no type
    // the menu shows a single separator.
    void rebuildContractMenu();

    // True when no contract window (conform, question1 or frmMultiple) exists, shown or hidden;
    // otherwise tells the user to close them ("Contracts Open") and returns false.
    bool ensureNoContractsOpen();

    // Starts generation for the chosen type (shows frmMultiple modally). Without a starter the
    // New Contracts items are listed but disabled.
    void setContractStarter(ContractStarter starter);

    // "&Userinfo"; the New Contracts menu is rebuilt after it, as the store may have changed.
    void setUserInfoDialog(ShowWindow dialog);
    // "&Add New Contract" and "&Delete Contract"; the menu is rebuilt after each. Like the
    // editors, the delete dialog only opens while no contract is open.
    void setAddContractTypeDialog(ShowWindow dialog);
    void setDeleteContractTypeDialog(ShowWindow dialog);
    // "&Modify questions" and "M&odify contract body"; only opened while no contract is open.
    void setQuestionEditor(ShowWindow editor);
    void setBodyEditor(ShowWindow editor);
    // "&Open Saved Contract" and "&Delete Saved Contract".
    void setOpenSavedContractDialog(ShowWindow dialog);
    void setDeleteSavedContractDialog(ShowWindow dialog);

    // What ends the program once the user has confirmed the exit. By default every other window is
    // hidden, without its own close handling, and every event loop returns, the nested ones
    // included (QCoreApplication::exit). Tests put something harmless in its place.
    void setExitAction(std::function<void()> action);

    // Opens the help at its start page ("&Contents" and F1).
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
    void endProgram();

    AppContext& m_context;
    QString m_dbase;

    QMenu* m_newContracts = nullptr;
    QList<QAction*> m_menNewContract; // item 0 is the template; 1..n carry the contract types
    int m_contractTypeCount = 0;

    QAction* m_menFileOpen = nullptr;
    QAction* m_menFileDel = nullptr;
    QAction* m_info = nullptr;
    QAction* m_menAddContract = nullptr;
    QAction* m_modify = nullptr;
    QAction* m_contract = nullptr;
    QAction* m_menDelContract = nullptr;

    ContractStarter m_contractStarter;
    ShowWindow m_userInfoDialog;
    ShowWindow m_addContractTypeDialog;
    ShowWindow m_deleteContractTypeDialog;
    ShowWindow m_questionEditor;
    ShowWindow m_bodyEditor;
    ShowWindow m_openSavedContractDialog;
    ShowWindow m_deleteSavedContractDialog;
    std::function<void()> m_exitAction;
    bool m_exitConfirmed = false;

    QPointer<HelpWindow> m_helpWindow;
};
