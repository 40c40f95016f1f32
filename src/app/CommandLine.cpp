#include "CommandLine.h"

#include "ConsoleUiServices.h"
#include "saved/DeleteSavedContractDialog.h"
#include "saved/OpenSavedContractDialog.h"
#include "shell/MainWindow.h"
#include "shell/QtUiServices.h"
#include "shell/UserInfoDialog.h"
#include "store/AppContext.h"
#include "store/DemoStore.h"
#include "store/StoreFile.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QStandardPaths>

#include <cstdio>
#include <functional>
#include <map>

using namespace Qt::StringLiterals;

namespace {

constexpr int exitSuccess = 0;
constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

void printOut(const QString& text)
{
    std::fputs(qUtf8Printable(text), stdout);
}

void printError(const QString& text)
{
    std::fputs(qUtf8Printable(text + u'\n'), stderr);
}

const QCommandLineOption storeOption(u"store"_s, u"Use the store file <path> for this run; the saved setting stays as it is."_s,
                                     u"path"_s);

// Whether a command goes on after parsing its arguments; when not, the status to exit with (help
// was shown, or the arguments were wrong).
struct ParseOutcome {
    bool proceed = false;
    int status = exitSuccess;
};

ParseOutcome parse(QCommandLineParser& parser, const QStringList& arguments,
                   const QString& command = {})
{
    const QCommandLineOption help = parser.addHelpOption();
    if (!parser.parse(arguments)) {
        printError(parser.errorText());
        printError(u"Try 'quillmere %1--help'."_s.arg(command.isEmpty() ? QString() : command + u' '));
        return {false, exitUsage};
    }
    if (parser.isSet(help)) {
        printOut(parser.helpText());
        return {false, exitSuccess};
    }
    return {true, exitSuccess};
}

// Opens the store named by --store, or by the saved setting, for a headless command.
bool openStore(AppContext& context, const QCommandLineParser& parser)
{
    if (parser.isSet(storeOption))
        context.useStoreForThisRun(QDir::current().absoluteFilePath(parser.value(storeOption)));
    return context.openDataStore();
}

int newStoreCommand(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Creates an empty store file at <path>."_s);
    parser.addPositionalArgument(u"path"_s, u"The store file to create (.dkt)."_s,
                                 u"new-store <path>"_s);
    const ParseOutcome outcome = parse(parser, arguments, u"new-store"_s);
    if (!outcome.proceed)
        return outcome.status;
    if (parser.positionalArguments().size() != 2) {
        printError(u"new-store takes one path. Try 'quillmere new-store --help'."_s);
        return exitUsage;
    }

    ConsoleUiServices ui;
    const QString path = QDir::current().absoluteFilePath(parser.positionalArguments().at(1));
    if (!createDatabase(path, ui))
        return exitFailure;
    printOut(path + u'\n');
    return exitSuccess;
}

int typesCommand(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Lists the contract types of the store, one per line."_s);
    parser.addPositionalArgument(u"types"_s, QString(), u"types"_s);
    parser.addOption(storeOption);
    const ParseOutcome outcome = parse(parser, arguments, u"types"_s);
    if (!outcome.proceed)
        return outcome.status;
    if (parser.positionalArguments().size() != 1) {
        printError(u"types takes no arguments. Try 'quillmere types --help'."_s);
        return exitUsage;
    }

    ConsoleUiServices ui;
    AppContext context(ui);
    if (!openStore(context, parser))
        return exitFailure;
    for (const QString& type : listContractTypes(context.storeDb()))
        printOut(type + u'\n');
    return exitSuccess;
}

int windowProgram(QApplication& app, const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Quillmere writes contracts from a questionnaire.\n\nCommands without a window:\n"
        "  new-store <path>   create an empty store file\n"
        "  types              list the contract types of the store\n"
        "  generate           write contracts as PDF files or print them\n"
        "Each command has its own --help."_s);
    parser.addVersionOption();
    parser.addOption(storeOption);
    const QCommandLineOption demoOption(
        u"demo"_s, u"Start on the sample child-care centre (made on first use)."_s);
    parser.addOption(demoOption);
    const ParseOutcome outcome = parse(parser, arguments);
    if (!outcome.proceed)
        return outcome.status;
    if (parser.isSet(u"version"_s)) {
        printOut(u"quillmere %1\n"_s.arg(QApplication::applicationVersion()));
        return exitSuccess;
    }
    if (!parser.positionalArguments().isEmpty()) {
        printError(u"Unknown command '%1'. Try 'quillmere --help'."_s.arg(
            parser.positionalArguments().constFirst()));
        return exitUsage;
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
        if (const QString error = ensureDemoFiles(folder); !error.isEmpty()) {
            printError(error);
            return exitFailure;
        }
        context.useStoreForThisRun(demoFilesIn(folder).storePath);
    } else if (parser.isSet(storeOption)) {
        context.useStoreForThisRun(QDir::current().absoluteFilePath(parser.value(storeOption)));
    }

    // Start-up: the store must be known and open before the main window appears.
    if (!context.openDataStore())
        return exitSuccess;

    MainWindow mainWindow(context);
    mainWindow.setUserInfoDialog([&] {
        // OK reopens the store; when the store it names cannot be opened the program ends.
        if (UserInfoDialog::showModal(context, &mainWindow) == UserInfoDialog::StoreUnavailable)
            QCoreApplication::exit(exitSuccess);
    });
    mainWindow.setOpenSavedContractDialog(
        [&] { OpenSavedContractDialog::showModal(context, &mainWindow); });
    mainWindow.setDeleteSavedContractDialog(
        [&] { DeleteSavedContractDialog::showModal(context, &mainWindow); });
    mainWindow.show();
    return app.exec();
}

using Command = std::function<int(const QStringList&)>;

const std::map<QString, Command>& headlessCommands()
{
    static const std::map<QString, Command> commands{
        {u"new-store"_s, newStoreCommand},
        {u"types"_s, typesCommand},
    };
    return commands;
}

// The first argument that is not an option: the name of a headless command, if it is one.
QString commandName(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == u"--store"_s) {
            ++i; // its value
            continue;
        }
        if (!argument.startsWith(u'-'))
            return argument;
    }
    return {};
}

} // namespace

int runQuillmere(int argc, char* argv[])
{
    const auto& commands = headlessCommands();
    const auto command = commands.find(commandName(argc, argv));
    const bool headless = command != commands.end();
    // Headless commands still lay out text with real fonts, but need no display; nor does asking
    // for help.
    bool onlyText = headless;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        onlyText = onlyText || argument == "--help" || argument == "-h" || argument == "-?"
            || argument == "--version" || argument == "-v" || argument == "--help-all";
    }
    if (onlyText && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Quillmere"_s);
    QApplication::setApplicationVersion(QStringLiteral(QUILLMERE_VERSION));

    QStringList arguments = QApplication::arguments();
    if (headless) {
        arguments.removeAt(arguments.indexOf(command->first, 1));
        arguments.insert(1, command->first);
        return command->second(arguments);
    }
    return windowProgram(app, arguments);
}
