#include "CommandParsing.h"
#include "Commands.h"
#include "authoring/AddContractTypeDialog.h"
#include "authoring/ContractBodyEditor.h"
#include "authoring/DeleteContractTypeDialog.h"
#include "authoring/FindReplaceDialog.h"
#include "authoring/QuestionEditorWindow.h"
#include "common/AppContext.h"
#include "common/ProgramVersion.h"
#include "common/QtUiServices.h"
#include "common/UiServices.h"
#include "generation/ContractWindow.h"
#include "generation/MultipleRecordsWindow.h"
#include "saved/DeleteSavedContractDialog.h"
#include "saved/OpenSavedContractDialog.h"
#include "saved/SavedContractWindow.h"
#include "shell/MainWindow.h"
#include "shell/UserInfoDialog.h"
#include "shell/Welcome.h"
#include "store/DemoStore.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QStandardPaths>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Connects the main window's menu commands to the windows and dialogs they open.
void connectMainWindow(MainWindow& mainWindow, AppContext& context)
{
    mainWindow.setUserInfoDialog([&] {
        // OK reopens the store; when the store it names cannot be opened the program ends.
        if (UserInfoDialog::showModal(context, &mainWindow) == UserInfoDialog::StoreUnavailable)
            QCoreApplication::exit(exitSuccess);
    });
    // New contracts: the interview and the record loop for the chosen type, each contract shown
    // in a contract window whose Save keeps the answers.
    mainWindow.setContractStarter([&](const QString& type) {
        MultipleRecordsWindow::start(
            context, type, contractWindowFactory<ContractWindow>([](ContractWindow& window) {
                window.setSaveHandler(&saveContractOfWindow);
            }),
            &mainWindow);
    });
    mainWindow.setQuestionEditor([&] { QuestionEditorWindow::showModal(context, &mainWindow); });
    mainWindow.setOpenSavedContractDialog(
        [&] { OpenSavedContractDialog::showModal(context, &mainWindow); });
    mainWindow.setDeleteSavedContractDialog(
        [&] { DeleteSavedContractDialog::showModal(context, &mainWindow); });
    mainWindow.setAddContractTypeDialog(
        [&] { AddContractTypeDialog::showModal(context, &mainWindow); });
    mainWindow.setDeleteContractTypeDialog(
        [&] { DeleteContractTypeDialog::showModal(context, &mainWindow); });
    mainWindow.setBodyEditor([&] { ContractBodyEditor::showModal(context, &mainWindow); });
    mainWindow.setFindReplaceDialog([&](bool replacing) {
        FindReplaceDialog::showModal(context, replacing ? FindStart::Replace : FindStart::Find,
                                     &mainWindow);
    });
}

} // namespace

int windowProgram(QApplication& app, const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Quillmere writes contracts from a questionnaire.\n\nCommands without a window:\n"
        "  new-store <path>   create an empty store file (or one on a PostgreSQL server)\n"
        "  copy-store <from> <to>  copy a whole store into a new one\n"
        "  types              list the contract types of the store\n"
        "  generate           write contracts as PDF files or print them\n"
        "  check              list the faults of contract types\n"
        "  backup             copy the store, for scheduled backups\n"
        "  export-type        write contract types as .qmtype files\n"
        "  import-type <file>...  make contract types from .qmtype files\n"
        "  replace            find a text in every contract type and replace it\n"
        "Each command has its own --help."_s);
    parser.addVersionOption();
    parser.addOption(storeOption());
    const QCommandLineOption demoOption(
        u"demo"_s, u"Start on the sample child-care centre (made on first use)."_s);
    parser.addOption(demoOption);
    // For timing start-up (scripts/bench-startup.sh): the program ends as soon as the main window
    // has been shown and its first events have run. It leaves the event loop rather than closing
    // the window, whose close asks the user first.
    QCommandLineOption quitWhenShownOption(u"quit-when-shown"_s,
                                           u"Quit once the main window is shown."_s);
    quitWhenShownOption.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(quitWhenShownOption);
    const ParseOutcome outcome = parseArguments(parser, arguments);
    if (!outcome.proceed)
        return outcome.status;
    if (parser.isSet(u"version"_s)) {
        printOut(u"Quillmere %1\n"_s.arg(programVersion));
        return exitSuccess;
    }
    if (!parser.positionalArguments().isEmpty()) {
        return usageError(
            {}, u"Unknown command '%1'."_s.arg(parser.positionalArguments().constFirst()));
    }

    QtUiServices ui;
    AppContext context(ui);
    // The first change of each day to the store is preceded by a copy of it.
    context.setDailyBackups(true);
    const QString demoFolder =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/demo"_s;
    context.setFirstStart(
        [&demoFolder](AppContext& appContext) { return askOnFirstStart(appContext, demoFolder); });

    if (parser.isSet(demoOption)) {
        if (const Result<void> made = ensureDemoFiles(demoFolder); !made) {
            printError(made.failure().message);
            return exitFailure;
        }
        context.useStoreForThisRun(demoFilesIn(demoFolder).storePath);
    } else if (parser.isSet(storeOption())) {
        context.useStoreForThisRun(QDir::current().absoluteFilePath(parser.value(storeOption())));
    }

    // Start-up: the store must be known and open before the main window appears. The dialog that
    // asks for it while none is usable is the window's own, owned by it though not yet shown; its
    // Cancel leaves no store open, and the program ends.
    MainWindow mainWindow(context);
    connectMainWindow(mainWindow, context);
    if (!mainWindow.openStartUpStore())
        return exitSuccess;
    // From now on the windows follow the changes that other workstations make.
    context.storeWatcher().start();
    mainWindow.show();
    if (parser.isSet(quitWhenShownOption))
        QTimer::singleShot(0, &app, [] { QCoreApplication::exit(exitSuccess); });
    return app.exec();
}
