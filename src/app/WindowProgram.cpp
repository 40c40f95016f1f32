#include "CommandParsing.h"
#include "Commands.h"
#include "authoring/AddContractTypeDialog.h"
#include "authoring/ContractBodyEditor.h"
#include "authoring/DeleteContractTypeDialog.h"
#include "authoring/QuestionEditorWindow.h"
#include "generation/ContractWindow.h"
#include "generation/MultipleRecordsWindow.h"
#include "saved/DeleteSavedContractDialog.h"
#include "saved/OpenSavedContractDialog.h"
#include "saved/SavedContractWindow.h"
#include "shell/AppContext.h"
#include "shell/MainWindow.h"
#include "shell/QtUiServices.h"
#include "shell/UserInfoDialog.h"
#include "store/DemoStore.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QStandardPaths>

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
}

} // namespace

int windowProgram(QApplication& app, const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Quillmere writes contracts from a questionnaire.\n\nCommands without a window:\n"
        "  new-store <path>   create an empty store file\n"
        "  types              list the contract types of the store\n"
        "  generate           write contracts as PDF files or print them\n"
        "  check              list the faults of contract types\n"
        "Each command has its own --help."_s);
    parser.addVersionOption();
    parser.addOption(storeOption());
    const QCommandLineOption demoOption(
        u"demo"_s, u"Start on the sample child-care centre (made on first use)."_s);
    parser.addOption(demoOption);
    const ParseOutcome outcome = parseArguments(parser, arguments);
    if (!outcome.proceed)
        return outcome.status;
    if (parser.isSet(u"version"_s)) {
        printOut(u"quillmere %1\n"_s.arg(QApplication::applicationVersion()));
        return exitSuccess;
    }
    if (!parser.positionalArguments().isEmpty()) {
        return usageError(
            {}, u"Unknown command '%1'."_s.arg(parser.positionalArguments().constFirst()));
    }

    QtUiServices ui;
    AppContext context(ui);
    // Shown while no usable store is set, before the main window exists; its Cancel leaves the
    // path unusable, so openDataStore() fails and the program ends.
    context.setUserInfoDialog(
        [](AppContext& appContext) { UserInfoDialog::showModal(appContext); });

    if (parser.isSet(demoOption)) {
        const QString folder =
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/demo"_s;
        if (const Result<void> made = ensureDemoFiles(folder); !made) {
            printError(made.failure().message);
            return exitFailure;
        }
        context.useStoreForThisRun(demoFilesIn(folder).storePath);
    } else if (parser.isSet(storeOption())) {
        context.useStoreForThisRun(QDir::current().absoluteFilePath(parser.value(storeOption())));
    }

    // Start-up: the store must be known and open before the main window appears.
    if (!context.openDataStore())
        return exitSuccess;

    MainWindow mainWindow(context);
    connectMainWindow(mainWindow, context);
    mainWindow.show();
    return app.exec();
}
