#include "shell/MainWindow.h"

#include "authoring/ContractTypeFileWindows.h"
#include "common/AppContext.h"
#include "common/FailureMessage.h"
#include "common/MenuText.h"
#include "common/TwipsLayout.h"
#include "common/UiServices.h"
#include "common/WindowPlacement.h"
#include "shell/AboutDialog.h"
#include "shell/HelpWindow.h"
#include "shell/RestoreBackupDialog.h"
#include "store/ContractTypeTables.h"
#include "store/StoreBackup.h"
#include "store/StoreFile.h"
#include "store/StoreWatcher.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The window names of the windows that make up an open contract.
const QStringList contractWindowNames{u"conform"_s, u"question1"_s, u"frmMultiple"_s};

const QString contractItemName = u"menNewContract"_s;

const QString contractTypesHint =
    u"Choose a contract type from the New Contracts menu to write contracts.\nPress F1 for help."_s;
const QString noContractTypesHint =
    u"This store has no contract types yet. Add the first one with Configuration > Add New "
    "Contract, then write its questions with Modify questions.\nPress F1 for help."_s;
const QString typesWithoutQuestionsHint =
    u"The contract types of this store have no questions yet. Write them with Configuration > "
    "Modify questions; then choose the type from the New Contracts menu to write contracts.\n"
    "Press F1 for help."_s;
const QString typesUnreadableItem = u"(The contract types could not be read)"_s;
const QString typesUnreadableHint =
    u"The contract types could not be read from the store:\n%1\nPress F1 for help."_s;

// The window of a run of new contracts, which lives until the run's last contract is closed.
const QString recordLoopWindowName = u"frmMultiple"_s;
const QString runInProgressText =
    u"New contracts are already being written.\n"
    "Close the contract window of that run (or cancel its questions) before starting another."_s;

const QString backupTitle = u"Back Up Store"_s;

} // namespace

MainWindow::MainWindow(AppContext& context, QWidget* parent)
    : QMainWindow(parent), m_context(context), m_exitAction([this] { endProgram(); })
{
    setObjectName(u"MainForm"_s);
    setWindowTitle(u"Quillmere"_s);

    // A thin line along the top of the client area, under the menu bar.
    auto* client = new QWidget(this);
    client->setObjectName(u"client"_s);
    auto* line = new QFrame(client);
    line->setObjectName(u"Line1"_s);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(line);
    // The window is otherwise empty: say where the work starts (rebuildContractMenu words it).
    m_hint = new QLabel(client);
    m_hint->setObjectName(u"lblHint"_s);
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    m_hint->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(m_hint, 1);
    setCentralWidget(client);

    buildMenus();
    rebuildContractMenu();
    // Types added or deleted at another workstation come and go in the menu.
    connect(&m_context.storeWatcher(), &StoreWatcher::contractTypesChanged, this,
            &MainWindow::rebuildContractMenu);

    // F1 opens the help from any window of the program, modal dialogs included.
    qApp->installEventFilter(this);

    TwipsLayout(*this).resizeWindow(6720, 4920);
    centreOnScreen(*this);
}

MainWindow::~MainWindow() = default;

QAction* MainWindow::addItem(QMenu* menu, const QString& name, const QString& caption)
{
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    return item;
}

void MainWindow::buildMenus()
{
    QMenu* file = menuBar()->addMenu(u"&File"_s);
    file->setObjectName(u"menFile"_s);
    m_openSavedContractItem = addItem(file, u"menFileOpen"_s, u"&Open Saved Contract"_s);
    m_deleteSavedContractItem = addItem(file, u"menFileDel"_s, u"&Delete Saved Contract"_s);
    file->addSeparator()->setObjectName(u"lineBackup"_s);
    m_backupItem = addItem(file, u"menFileBackup"_s, u"&Back Up Store..."_s);
    m_restoreItem = addItem(file, u"menFileRestore"_s, u"&Restore from Backup..."_s);
    file->addSeparator()->setObjectName(u"line"_s);
    QAction* exit = addItem(file, u"exit"_s, u"&Exit"_s);

    QMenu* edit = menuBar()->addMenu(u"&Edit"_s);
    edit->setObjectName(u"menEdit"_s);
    m_findItem = addItem(edit, u"menEditFind"_s, u"&Find..."_s);
    m_findItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    m_findReplaceItem = addItem(edit, u"menEditReplace"_s, u"Find and &Replace..."_s);
    m_findReplaceItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));

    m_newContractsMenu = menuBar()->addMenu(u"&New Contracts"_s);
    m_newContractsMenu->setObjectName(u"newcontracts"_s);
    // With no contract type the menu shows its one separator instead of collapsing it away.
    m_newContractsMenu->setSeparatorsCollapsible(false);
    QAction* templateItem = addItem(m_newContractsMenu, contractItemName, u"Contracts"_s);
    templateItem->setProperty("index", 0);
    m_contractTypeItems.append(templateItem);

    QMenu* config = menuBar()->addMenu(u"&Configuration"_s);
    config->setObjectName(u"config"_s);
    m_userInfoItem = addItem(config, u"info"_s, u"&Userinfo"_s);
    m_addContractTypeItem = addItem(config, u"menAddContract"_s, u"&Add New Contract"_s);
    m_questionEditorItem = addItem(config, u"modify"_s, u"&Modify questions"_s);
    m_bodyEditorItem = addItem(config, u"contract"_s, u"M&odify contract body"_s);
    m_deleteContractTypeItem = addItem(config, u"menDelContract"_s, u"&Delete Contract"_s);
    config->addSeparator()->setObjectName(u"lineTypeFiles"_s);
    QAction* exportTypeItem =
        addItem(config, u"menExportContract"_s, u"&Export Contract Type..."_s);
    QAction* importTypeItem =
        addItem(config, u"menImportContract"_s, u"&Import Contract Type..."_s);

    QMenu* help = menuBar()->addMenu(u"&Help"_s);
    help->setObjectName(u"menHelp"_s);
    QAction* contents = addItem(help, u"menHelpContents"_s, u"&Contents"_s);
    contents->setShortcut(QKeySequence(Qt::Key_F1));
    contents->setShortcutContext(Qt::ApplicationShortcut);
    QAction* about = addItem(help, u"menAbout"_s, u"&About"_s);

    // Items whose windows are handed in later start disabled.
    for (QAction* item :
         {m_openSavedContractItem, m_deleteSavedContractItem, m_userInfoItem, m_addContractTypeItem,
          m_questionEditorItem, m_bodyEditorItem, m_deleteContractTypeItem, m_findItem,
          m_findReplaceItem})
        item->setEnabled(false);

    connect(m_openSavedContractItem, &QAction::triggered, this, [this] {
        if (m_openSavedContractDialog)
            m_openSavedContractDialog();
    });
    connect(m_deleteSavedContractItem, &QAction::triggered, this, [this] {
        if (m_deleteSavedContractDialog)
            m_deleteSavedContractDialog();
    });
    connect(m_backupItem, &QAction::triggered, this, &MainWindow::backUpStore);
    connect(m_restoreItem, &QAction::triggered, this, &MainWindow::restoreFromBackup);
    connect(exit, &QAction::triggered, this, &QWidget::close);

    connect(m_userInfoItem, &QAction::triggered, this, [this] {
        if (!m_userInfoDialog)
            return;
        m_userInfoDialog();
        rebuildContractMenu();
    });
    connect(m_addContractTypeItem, &QAction::triggered, this, [this] {
        if (!m_addContractTypeDialog)
            return;
        m_addContractTypeDialog();
        rebuildContractMenu();
    });
    connect(m_questionEditorItem, &QAction::triggered, this, [this] {
        if (!m_questionEditor || !ensureNoContractsOpen())
            return;
        m_questionEditor();
        // The hint follows whether the types have questions yet.
        rebuildContractMenu();
    });
    connect(m_bodyEditorItem, &QAction::triggered, this, [this] {
        if (m_bodyEditor && ensureNoContractsOpen())
            m_bodyEditor();
    });
    connect(m_deleteContractTypeItem, &QAction::triggered, this, [this] {
        // A contract on show must not lose its contract type's table.
        if (!m_deleteContractTypeDialog || !ensureNoContractsOpen())
            return;
        m_deleteContractTypeDialog();
        // The store's catalogue is read afresh by every listing, so a table just dropped is
        // already gone from it.
        rebuildContractMenu();
    });

    connect(m_findItem, &QAction::triggered, this, [this] { findAndReplace(false); });
    connect(m_findReplaceItem, &QAction::triggered, this, [this] { findAndReplace(true); });

    connect(exportTypeItem, &QAction::triggered, this, &MainWindow::exportContractType);
    connect(importTypeItem, &QAction::triggered, this, &MainWindow::importContractType);

    connect(contents, &QAction::triggered, this, &MainWindow::showHelp);
    connect(about, &QAction::triggered, this, &MainWindow::showAbout);
}

QAction* MainWindow::newContractItem()
{
    // A copy of item 0, placed after the last item.
    const QAction* templateItem = m_contractTypeItems.constFirst();
    auto* item = new QAction(templateItem->text(), m_newContractsMenu);
    item->setObjectName(contractItemName);
    item->setProperty("index", int(m_contractTypeItems.size()));
    m_newContractsMenu->addAction(item);
    connect(item, &QAction::triggered, this, [this, item] { chooseContractType(item); });
    m_contractTypeItems.append(item);
    return item;
}

bool MainWindow::openStartUpStore()
{
    m_context.setUserInfoDialog([this](AppContext&) {
        if (m_userInfoDialog)
            m_userInfoDialog();
    });
    const bool opened = m_context.openDataStore();
    rebuildContractMenu();
    return opened;
}

void MainWindow::rebuildContractMenu()
{
    AccessKeySet taken;
    int k = 0;
    const Result<QStringList> listed = m_context.store().isOpen()
                                           ? listContractTypes(m_context.store())
                                           : Result<QStringList>(QStringList());
    const QStringList types = listed.valueOr({});
    m_hint->setToolTip(QString());
    for (const QString& type : types) {
        ++k;
        QAction* item =
            k < m_contractTypeItems.size() ? m_contractTypeItems.at(k) : newContractItem();
        item->setText(captionWithAccessKey(type, chooseAccessKey(type, taken)));
        item->setVisible(true);
    }
    m_contractTypeCount = k;

    QAction* templateItem = m_contractTypeItems.constFirst();
    templateItem->setVisible(true);
    for (qsizetype i = k + 1; i < m_contractTypeItems.size(); ++i) {
        m_contractTypeItems.at(i)->setVisible(false);
        m_contractTypeItems.at(i)->setEnabled(false);
    }
    if (!listed) {
        // A store whose tables cannot be listed is not a store without contract types: the menu
        // and the window say that the list could not be read, and why.
        templateItem->setSeparator(false);
        templateItem->setText(typesUnreadableItem);
        templateItem->setEnabled(false);
        // A common cause in plain words, the engine's own text kept in the tooltip.
        const QString plain = plainFailureText(listed.failure());
        m_hint->setText(
            typesUnreadableHint.arg(plain.isEmpty() ? listed.failure().message : plain));
        m_hint->setToolTip(plain.isEmpty() ? QString() : listed.failure().message);
    } else if (k == 0) {
        // The caption "-" of a menu item means a separator line. A separator that keeps a text is
        // drawn as a titled section by some styles, so the line goes without one.
        templateItem->setText(QString());
        templateItem->setSeparator(true);
        m_hint->setText(noContractTypesHint);
    } else {
        templateItem->setVisible(false);
        // While every type still asks nothing, its contracts would be a heading and a date: the
        // next step is writing questions.
        const bool anyQuestions = std::any_of(types.cbegin(), types.cend(), [this](const QString& type) {
            const Result<QList<ContractTypeRow>> rows = contractTypeRows(m_context.store(), type);
            return !rows || !questionRows(*rows).empty();
        });
        m_hint->setText(anyQuestions ? contractTypesHint : typesWithoutQuestionsHint);
    }
    updateContractItemsEnabled();
    // The menu is rebuilt whenever the store may have changed, so the backup items follow it.
    updateBackupItemsEnabled();
}

void MainWindow::updateBackupItemsEnabled()
{
    const bool open = m_context.store().isOpen();
    m_backupItem->setEnabled(open);
    m_restoreItem->setEnabled(open);
}

void MainWindow::backUpStore()
{
    UiServices& ui = m_context.ui();
    const Store& store = m_context.store();
    if (!store.isOpen())
        return;
    const std::optional<QString> folder = ui.chooseFolder(backupTitle);
    if (!folder)
        return;
    const Result<QString> made =
        ::backUpStore(store.path(), *folder, m_context.now(), BackupKind::Manual);
    if (!made) {
        showFailure(
            ui, u"The store could not be copied to %1."_s.arg(QDir::toNativeSeparators(*folder)),
            made.failure(), MessageButtons::Ok, MessageIcon::Exclamation, backupTitle);
        return;
    }
    ui.message(u"The store has been copied to\n%1"_s.arg(QDir::toNativeSeparators(*made)),
               MessageButtons::Ok, MessageIcon::None, backupTitle);
}

void MainWindow::restoreFromBackup()
{
    const Store& store = m_context.store();
    if (!store.isOpen())
        return;
    // A contract on show reads its contract type from the store that would be replaced.
    if (!ensureNoContractsOpen())
        return;

    const QString storePath = store.path();
    const QString folder = backupsFolder(storePath);
    const QList<BackupEntry> backups = listBackups(storePath);
    const std::optional<QString> chosen =
        m_backupChooser
            ? m_backupChooser(backups, folder)
            : RestoreBackupDialog::choose(backups, folder, m_context.ui(), this,
                                          store.isFile()
                                              ? RestoreBackupDialog::Target::ReplaceStore
                                              : RestoreBackupDialog::Target::EmptyDatabase);
    if (chosen && restoreFromCopy(m_context, *chosen))
        rebuildContractMenu();
}

void MainWindow::updateContractItemsEnabled()
{
    const bool canStart = bool(m_contractStarter);
    for (int k = 1; k <= m_contractTypeCount; ++k)
        m_contractTypeItems.at(k)->setEnabled(canStart);
}

void MainWindow::chooseContractType(QAction* item)
{
    // A run of the record loop waits in its own event loop for its contract window; a second run
    // started inside it would hold the first until the second ended.
    const QWidgetList windows = QApplication::topLevelWidgets();
    if (std::any_of(windows.cbegin(), windows.cend(), [](const QWidget* window) {
            return window->objectName() == recordLoopWindowName;
        })) {
        m_context.ui().message(runInProgressText, MessageButtons::Ok, MessageIcon::Exclamation,
                               u"Contracts Open"_s);
        return;
    }
    m_chosenContractType = contractTypeFromCaption(item->text());
    if (m_contractStarter)
        m_contractStarter(m_chosenContractType);
}

bool MainWindow::ensureNoContractsOpen()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    const bool contractOpen = std::any_of(windows.cbegin(), windows.cend(), [](const QWidget* w) {
        return contractWindowNames.contains(w->objectName());
    });
    if (!contractOpen)
        return true;
    m_context.ui().message(u"Modifications cannot be made while any contracts are open.\n"
                           "Please close all contracts before continuing."_s,
                           MessageButtons::Ok, MessageIcon::Exclamation, u"Contracts Open"_s);
    return false;
}

void MainWindow::setContractStarter(ContractStarter starter)
{
    m_contractStarter = std::move(starter);
    updateContractItemsEnabled();
}

void MainWindow::setUserInfoDialog(ShowWindow dialog)
{
    m_userInfoDialog = std::move(dialog);
    m_userInfoItem->setEnabled(bool(m_userInfoDialog));
}

void MainWindow::setAddContractTypeDialog(ShowWindow dialog)
{
    m_addContractTypeDialog = std::move(dialog);
    m_addContractTypeItem->setEnabled(bool(m_addContractTypeDialog));
}

void MainWindow::setDeleteContractTypeDialog(ShowWindow dialog)
{
    m_deleteContractTypeDialog = std::move(dialog);
    m_deleteContractTypeItem->setEnabled(bool(m_deleteContractTypeDialog));
}

void MainWindow::setQuestionEditor(ShowWindow editor)
{
    m_questionEditor = std::move(editor);
    m_questionEditorItem->setEnabled(bool(m_questionEditor));
}

void MainWindow::setBodyEditor(ShowWindow editor)
{
    m_bodyEditor = std::move(editor);
    m_bodyEditorItem->setEnabled(bool(m_bodyEditor));
}

void MainWindow::setFindReplaceDialog(FindWindow dialog)
{
    m_findReplaceDialog = std::move(dialog);
    m_findItem->setEnabled(bool(m_findReplaceDialog));
    m_findReplaceItem->setEnabled(bool(m_findReplaceDialog));
}

void MainWindow::findAndReplace(bool replacing)
{
    // A replacement changes texts that a contract on show reads from.
    if (!m_findReplaceDialog || !ensureNoContractsOpen())
        return;
    m_findReplaceDialog(replacing);
    rebuildContractMenu();
}

void MainWindow::setOpenSavedContractDialog(ShowWindow dialog)
{
    m_openSavedContractDialog = std::move(dialog);
    m_openSavedContractItem->setEnabled(bool(m_openSavedContractDialog));
}

void MainWindow::setDeleteSavedContractDialog(ShowWindow dialog)
{
    m_deleteSavedContractDialog = std::move(dialog);
    m_deleteSavedContractItem->setEnabled(bool(m_deleteSavedContractDialog));
}

void MainWindow::setExitAction(std::function<void()> action)
{
    m_exitAction = std::move(action);
}

void MainWindow::exportContractType()
{
    exportContractTypeToFile(m_context, this);
}

void MainWindow::importContractType()
{
    if (importContractTypeFromFile(m_context))
        rebuildContractMenu();
}

void MainWindow::showHelp()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->objectName() == helpWindowName)
        return;
    if (modal) {
        // A modal dialog blocks every other window, so the help comes up modal above it, where it
        // can be read and closed.
        HelpWindow help(modal);
        help.exec();
        return;
    }
    if (!m_helpWindow)
        m_helpWindow = new HelpWindow(this);
    else
        m_helpWindow->showStartPage();
    m_helpWindow->show();
    m_helpWindow->raise();
    m_helpWindow->activateWindow();
}

void MainWindow::showAbout()
{
    AboutDialog about(m_context.store(), this);
    about.exec();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // While a modal dialog is up the F1 shortcut of the Help menu is blocked with this window;
    // the key press then reaches the dialog and is caught here.
    if (event->type() == QEvent::KeyPress && QApplication::activeModalWidget()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
            showHelp();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!m_exitConfirmed) {
        const MessageResult answer =
            m_context.ui().message(u"Do you want to exit?"_s, MessageButtons::YesNo,
                                   MessageIcon::Question, u"Exit Warning!"_s);
        if (answer != MessageResult::Yes) {
            event->ignore();
            return;
        }
        m_exitConfirmed = true;
    }
    event->accept();
    if (m_exitAction)
        m_exitAction();
}

void MainWindow::endProgram()
{
    // Hiding sends no close event: the other windows go without their own close handling.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window != this && window->isVisible())
            window->hide();
    }
    QCoreApplication::exit(0);
}
