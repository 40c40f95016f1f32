/*
 * Runs the program from its command line, either as a headless command or as the windowed program.
 * runQuillmere() decides which before it creates the QApplication, because the display platform is
 * fixed at that moment, and then passes on the argument list with the command name moved to the
 * front. Commands and window program alike build their own parser and let parse() deal with help
 * and malformed options before any store is touched. The commands that read a store open it
 * through openStore(), which applies --store for this run. Results go to stdout and messages to
 * stderr, and the returned status tells success, failure and wrong usage apart.
 */
#include "CommandLine.h"

#include "ConsoleUiServices.h"
#include "authoring/AddContractTypeDialog.h"
#include "authoring/DeleteContractTypeDialog.h"
#include "generation/ContractWindow.h"
#include "generation/ExportFile.h"
#include "generation/GenerationState.h"
#include "generation/MultipleRecordsWindow.h"
#include "generation/PdfExport.h"
#include "generation/Printing.h"
#include "saved/DeleteSavedContractDialog.h"
#include "saved/OpenSavedContractDialog.h"
#include "saved/SavedContractWindow.h"
#include "saved/SavedContracts.h"
#include "shell/MainWindow.h"
#include "shell/QtUiServices.h"
#include "shell/UserInfoDialog.h"
#include "store/AppContext.h"
#include "store/DemoStore.h"
#include "store/StoreFile.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include <cstdio>
#include <unistd.h>
#include <functional>
#include <map>

using namespace Qt::StringLiterals;

namespace {

constexpr int exitSuccess = 0;
// The command line was well formed but the work could not be done. This includes values that only
// the store or the export file can refute, such as an unknown contract type or a record number
// that is too high.
constexpr int exitFailure = 1;
// The command line itself is wrong, which is found out before a store is opened.
constexpr int exitUsage = 2;

// Writes the text as it is, so callers add their own line break, whereas printError() adds one.
// Keeping the two streams apart lets a script read paths or type names without messages mixed in.
void printOut(const QString& text)
{
    std::fputs(qUtf8Printable(text), stdout);
}

void printError(const QString& text)
{
    std::fputs(qUtf8Printable(text + u'\n'), stderr);
}

// One object shared by the parsers that accept --store, and the key with which they ask for its
// value. commandName() looks for the same spelling by hand, so a change of name has to be made
// there too.
const QCommandLineOption storeOption(u"store"_s, u"Use the store file <path> for this run; the saved setting stays as it is."_s,
                                     u"path"_s);

// Whether a command goes on after parsing its arguments; when not, the status to exit with (help
// was shown, or the arguments were wrong).
struct ParseOutcome {
    bool proceed = false;
    // Has a meaning only while proceed is false.
    int status = exitSuccess;
};

// Adds the help option and parses. It uses QCommandLineParser::parse() and not process(), which
// would end the process itself; here the caller gets a status to return. The caller must have
// added its own options before. The command name serves only for the hint after an error.
ParseOutcome parse(QCommandLineParser& parser, const QStringList& arguments,
                   const QString& command = {})
{
    const QCommandLineOption help = parser.addHelpOption();
    // Errors come before help, so an unknown option next to --help is still reported as wrong
    // usage.
    if (!parser.parse(arguments)) {
        printError(parser.errorText());
        // With the command "types" the hint reads 'quillmere types --help', without a command
        // 'quillmere --help'.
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
    // A relative path counts from the folder the command is run in. The path has to be set before
    // openDataStore() for the override to take effect.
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
    // The command name is itself the first positional argument, so one path makes two, and the
    // path is at index 1.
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
    // Declared for the usage line of the help text only. The parser does not enforce positional
    // arguments, hence the count check below, where the command name alone makes one.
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

// ---- generate ---------------------------------------------------------------------------------

// A list of whole numbers from 1 ("2,3" or "2-5,8"); nullopt when it is not one.
std::optional<QList<int>> parseNumberList(const QString& text, bool allowRanges)
{
    // Order and duplicates are kept: "2-4,3" gives 2, 3, 4, 3.
    QList<int> numbers;
    // Empty items are not skipped. "2,,3" and an empty text each yield an item that is no number,
    // so the whole list is refused.
    for (const QString& item : text.split(u',')) {
        const QString trimmed = item.trimmed();
        bool ok = false;
        if (allowRanges && trimmed.contains(u'-')) {
            bool okLast = false;
            // The first number ends at the first dash and the second takes everything after it.
            // "2-5" gives 2 and 5; "1-2-3" is refused because "2-3" is no number, and "-3" because
            // nothing stands before the dash.
            const int first = trimmed.section(u'-', 0, 0).trimmed().toInt(&ok);
            const int last = trimmed.section(u'-', 1).trimmed().toInt(&okLast);
            // A range running backwards, such as "5-2", is refused rather than read as empty;
            // "4-4" is a range of one.
            if (!ok || !okLast || first < 1 || last < first)
                return std::nullopt;
            for (int n = first; n <= last; ++n)
                numbers << n;
            continue;
        }
        const int number = trimmed.toInt(&ok);
        if (!ok || number < 1)
            return std::nullopt;
        numbers << number;
    }
    return numbers;
}

// The question rows of a contract type (its rows after the opening row).
QList<ContractTypeRow> questionRows(const QList<ContractTypeRow>& rows)
{
    // The rows keep their order, because answers are matched to questions by position.
    QList<ContractTypeRow> questions;
    for (const ContractTypeRow& row : rows) {
        if (row.forder > 0)
            questions << row;
    }
    return questions;
}

// Why the answers do not fit the contract type's questions, or empty text when they do.
QString answersProblem(const QString& type, const QList<ContractTypeRow>& questions,
                       const QList<qint16>& answers)
{
    // The counts are compared first, so that the loop below can use one index for both lists.
    if (answers.size() != questions.size()) {
        return u"The contract type \"%1\" has %2 question(s), but %3 answer(s) were given."_s.arg(
            type, QString::number(questions.size()), QString::number(answers.size()));
    }
    for (qsizetype i = 0; i < answers.size(); ++i) {
        const int answer = answers.at(i);
        const ContractTypeRow& question = questions.at(i);
        // Answers count from 1 and fansw from 0, so answer 2 looks at fansw[1]. The range tests
        // must stand before the lookup, as they keep the index inside the array.
        if (answer < 1 || answer > maxAnswers || !question.fansw[answer - 1]) {
            return u"Question %1 (\"%2\") has no answer %3."_s.arg(
                QString::number(i + 1), textOrEmpty(question.fquests), QString::number(answer));
        }
    }
    return {};
}

// Shows a counter on stderr that overwrites itself in place. It stays silent when stderr is not a
// terminal, so logs and pipes do not fill up with counter text.
class Progress {
public:
    explicit Progress(int total) : m_total(total), m_shown(isatty(fileno(stderr)) != 0) {}
    ~Progress()
    {
        if (m_shown && m_started)
            std::fputs("\n", stderr);
    }
    // Takes an index from 0 and shows it from 1: index 0 of 3 reads "Contract 1 of 3". The
    // carriage return goes back to the start of the line for the next call, and the flush shows
    // the text although no line break follows.
    void document(int index)
    {
        if (!m_shown)
            return;
        m_started = true;
        std::fputs(qUtf8Printable(u"\rContract %1 of %2"_s.arg(index + 1).arg(m_total)), stderr);
        std::fflush(stderr);
    }

private:
    int m_total;
    bool m_shown;
    // Set once a counter was drawn, so that the destructor ends the line only if there is one to
    // end.
    bool m_started = false;
};

// Works in stages: the form of the options, the store, the type and answers, the records, and last
// the output. A wrong option, type, given answer or record number therefore stops the run before
// the first PDF file or print job is made.
int generateCommand(const QStringList& givenArguments)
{
    // "--print" takes an optional printer name: "--print NAME" or "--print=NAME".
    QStringList arguments = givenArguments;
    // Stays unset when --print comes without a name, which later selects the default printer. The
    // name is taken out of the list before parsing because the parser knows --print as an option
    // without a value: it would refuse "--print=NAME" and count a separate NAME as a stray
    // argument.
    std::optional<QString> printerName;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i).startsWith(u"--print="_s)) {
            // "--print=" is 8 characters long, so "--print=Office" leaves "Office".
            printerName = arguments.at(i).mid(8);
            arguments[i] = u"--print"_s;
        } else if (arguments.at(i) == u"--print"_s && i + 1 < arguments.size()
                   && !arguments.at(i + 1).startsWith(u'-')) {
            // Removes the name from the list as well. A following word that starts with a dash is
            // the next option and stays.
            printerName = arguments.takeAt(i + 1);
        }
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Generates the contracts of the chosen records with the given answers, one PDF file or "
        "one print job per record, as printing from the contract window does. Prints the path of "
        "each file written, one per line, in record order."_s);
    parser.addPositionalArgument(u"generate"_s, QString(), u"generate"_s);
    parser.addOption(storeOption);
    const QCommandLineOption typeOption(u"type"_s, u"The contract type."_s, u"name"_s);
    const QCommandLineOption answersOption(
        u"answers"_s,
        u"The answer numbers, one per question in question order, separated by commas."_s,
        u"list"_s);
    const QCommandLineOption savedOption(u"saved"_s,
                                         u"Use the answers of the saved contract <name>."_s,
                                         u"name"_s);
    const QCommandLineOption exportOption(
        u"export"_s, u"The export file to read (default: the store's export file)."_s, u"file"_s);
    const QCommandLineOption recordsOption(
        u"records"_s,
        u"Record numbers from 1 in file order, such as 2,3 or 1-4 (default: all records)."_s,
        u"list"_s);
    const QCommandLineOption pdfOption(u"pdf"_s, u"Write one PDF file per record into <dir>."_s,
                                       u"dir"_s);
    const QCommandLineOption printOption(
        u"print"_s, u"Print one job per record, on the default printer or on [PRINTER]."_s);
    parser.addOptions({typeOption, answersOption, savedOption, exportOption, recordsOption,
                       pdfOption, printOption});
    const ParseOutcome outcome = parse(parser, arguments, u"generate"_s);
    if (!outcome.proceed)
        return outcome.status;

    // Prints the message with the help hint and hands back the status, so each check below is a
    // single return.
    const auto usage = [](const QString& text) {
        printError(text + u" Try 'quillmere generate --help'."_s);
        return exitUsage;
    };
    if (parser.positionalArguments().size() != 1)
        return usage(u"generate takes no arguments besides its options."_s);
    // Equal means both or neither was given, and exactly one is required. The check of --pdf
    // against --print works the same way.
    if (parser.isSet(answersOption) == parser.isSet(savedOption))
        return usage(u"Give either --answers or --saved."_s);
    // A saved contract brings its own type, so --type may be left out there. If it is given all
    // the same, it is compared with the saved type further down.
    if (!parser.isSet(typeOption) && !parser.isSet(savedOption))
        return usage(u"Give the contract type with --type."_s);
    if (parser.isSet(pdfOption) == parser.isSet(printOption))
        return usage(u"Give either --pdf or --print."_s);

    // Set exactly when --answers was given; the code that reads it later without a test relies on
    // this and on the check above. Both lists are parsed before the store is opened, so a
    // malformed one counts as wrong usage.
    std::optional<QList<int>> answerNumbers;
    if (parser.isSet(answersOption)) {
        answerNumbers = parseNumberList(parser.value(answersOption), false);
        if (!answerNumbers)
            return usage(u"--answers takes answer numbers separated by commas, such as 2,1,3."_s);
    }
    // Unset means all records.
    std::optional<QList<int>> recordNumbers;
    if (parser.isSet(recordsOption)) {
        recordNumbers = parseNumberList(parser.value(recordsOption), true);
        if (!recordNumbers)
            return usage(u"--records takes record numbers from 1, such as 2,3 or 1-4."_s);
    }

    ConsoleUiServices ui;
    AppContext context(ui);
    if (!openStore(context, parser))
        return exitFailure;
    Store& store = context.storeDb();

    // The answers: given, or those of a saved contract.
    QString type = parser.value(typeOption);
    QList<qint16> responses;
    if (parser.isSet(savedOption)) {
        QString error;
        const std::optional<SavedContract> saved =
            loadSavedContract(store, parser.value(savedOption), &error);
        if (!saved) {
            // No contract and no error text is taken as a name that does not exist; otherwise the
            // error text says what went wrong.
            printError(error.isEmpty()
                           ? u"There is no saved contract named \"%1\"."_s.arg(parser.value(savedOption))
                           : error);
            return exitFailure;
        }
        if (!type.isEmpty() && type.compare(saved->type, Qt::CaseInsensitive) != 0) {
            printError(u"The saved contract \"%1\" is of the contract type \"%2\", not \"%3\"."_s.arg(
                saved->name, saved->type, type));
            return exitFailure;
        }
        type = saved->type;
        responses = saved->responses;
    } else {
        // The cap keeps large numbers large when they are narrowed to 16 bits. Without it 65537
        // would wrap to 1 and pass as the first answer.
        for (int answer : *answerNumbers)
            responses << qint16(qMin(answer, 32767));
    }

    const QStringList types = listContractTypes(store);
    const auto stored = std::find_if(types.cbegin(), types.cend(), [&](const QString& name) {
        return name.compare(type, Qt::CaseInsensitive) == 0;
    });
    if (stored == types.cend()) {
        printError(u"There is no contract type \"%1\" in the store."_s.arg(type));
        return exitFailure;
    }
    // The name was matched without regard to case; from here on the spelling in the store is used.
    type = *stored;
    const std::optional<QList<ContractTypeRow>> rows = store.contractTypeRows(type);
    if (!rows) {
        printError(u"The contract type \"%1\" cannot be read: %2"_s.arg(type, store.lastError()));
        return exitFailure;
    }
    const QList<ContractTypeRow> questions = questionRows(*rows);
    // A saved contract whose number of answers differs from the number of questions is only
    // reported, and generation goes on. Answers typed on the command line must fit, or the run
    // ends here.
    if (parser.isSet(savedOption)) {
        if (responses.size() != questions.size())
            printError(contractTypeChangedMessage(type, questions.size(), responses.size()));
    } else if (const QString problem = answersProblem(type, questions, responses);
               !problem.isEmpty()) {
        printError(problem);
        return exitFailure;
    }

    // The records: the lines the record loop counts, in file order.
    std::optional<QStringList> lines;
    if (parser.isSet(exportOption)) {
        lines = readExportLines(QDir::current().absoluteFilePath(parser.value(exportOption)));
        if (!lines) {
            showExportFileProblem(ui, ExportFileProblem::Invalid);
            return exitFailure;
        }
        // The file given here is the export file of this run, whatever the profile names.
        context.setExportConfigured(true);
    } else {
        lines = openExportFile(store, ui);
        if (!lines)
            return exitFailure;
    }
    QStringList records = *lines;
    // Numbering starts after this step, so --records counts record lines only. If the second of
    // three lines is no record, record 2 is the third line.
    records.removeIf([](const QString& line) { return !isRecordLine(line); });
    if (records.isEmpty()) {
        showExportFileProblem(ui, ExportFileProblem::NoRecords);
        return exitFailure;
    }
    if (recordNumbers) {
        QStringList chosen;
        // The chosen lines follow the order asked for, and a number given twice puts its record in
        // twice. parseNumberList() has already refused numbers below 1, so only the upper bound is
        // left to check.
        for (int number : *recordNumbers) {
            if (number > records.size()) {
                printError(u"There is no record %1: the export file holds %2 record(s)."_s.arg(
                    QString::number(number), QString::number(records.size())));
                return exitFailure;
            }
            chosen << records.at(number - 1);
        }
        records = chosen;
    }

    // Created after the choice, so the total counts the chosen records. Only the PDF export
    // reports to it; while printing it draws nothing.
    Progress progress(int(records.size()));
    // Without a user info row, a default one stands in.
    const QString identifier = textOrEmpty(store.userInfo().value_or(UserInfoRow{}).identifier);

    if (parser.isSet(pdfOption)) {
        const QString folder = QDir::current().absoluteFilePath(parser.value(pdfOption));
        // mkpath() also succeeds when the folder already exists.
        if (!QDir().mkpath(folder)) {
            printError(u"The folder %1 could not be made."_s.arg(QDir::toNativeSeparators(folder)));
            return exitFailure;
        }
        const PdfExportResult result =
            exportContractsToPdf(context, folder, type, responses, records, identifier,
                                 defaultPdfPageLayout(), [&](int index) { progress.document(index); });
        // Listed before the result is checked, so that files named in a failed export are still
        // reported.
        for (const QString& file : result.files)
            printOut(file + u'\n');
        if (!result.ok()) {
            printError(result.errorString);
            return exitFailure;
        }
        // An export that succeeded still ends with the failure status if a message was raised
        // through ui on the way. Printing below ends by the same rule.
        return ui.messageCount() == 0 ? exitSuccess : exitFailure;
    }

    const QPrinterInfo printerInfo =
        printerName ? QPrinterInfo::printerInfo(*printerName) : QPrinterInfo::defaultPrinter();
    // Covers both an unknown printer name and a computer without a default printer.
    if (printerInfo.isNull()) {
        printError(printerName ? u"There is no printer named \"%1\"."_s.arg(*printerName)
                               : u"No printer is set up on this computer."_s);
        return exitFailure;
    }
    QPrinter printer(printerInfo, QPrinter::HighResolution);
    // printContracts() gets its input through this state, so the type, the answers and the record
    // file must be in place before the call.
    GenerationState state;
    state.dbase = type;
    state.setResponses(responses);
    if (!state.writeRecordFile(records)) {
        printError(u"The temporary record file could not be written."_s);
        return exitFailure;
    }
    // The outcome is kept and judged only after the temporary record file is removed, so the file
    // goes away after a failure too.
    const QString failure = printContracts(context, state, printer);
    state.removeRecordFile();
    if (!failure.isEmpty()) {
        printError(u"The contracts could not be printed.\n"_s + failure);
        return exitFailure;
    }
    return ui.messageCount() == 0 ? exitSuccess : exitFailure;
}

// Parses the options, opens the store, then shows the main window and runs the event loop, whose
// result is the exit status. A start-up that ends without an open store counts as success.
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
    // parse() only records the version option, so it is answered here, before any window is made.
    if (parser.isSet(u"version"_s)) {
        printOut(u"quillmere %1\n"_s.arg(QApplication::applicationVersion()));
        return exitSuccess;
    }
    // A known command name would have led runQuillmere() to its command, so a word left over here
    // is no command.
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

    // Tested first, so --demo wins when --store is given as well.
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

    // The handlers below hold context and the window by reference. Both are locals of this
    // function and live until exec() returns.
    MainWindow mainWindow(context);
    mainWindow.setUserInfoDialog([&] {
        // OK reopens the store; when the store it names cannot be opened the program ends.
        if (UserInfoDialog::showModal(context, &mainWindow) == UserInfoDialog::StoreUnavailable)
            QCoreApplication::exit(exitSuccess);
    });
    // New Contracts: the interview and the record loop for the chosen type, each contract shown
    // in a contract window whose Save keeps the answers.
    mainWindow.setContractStarter([&](const QString& type) {
        MultipleRecordsWindow::start(
            context, type, contractWindowFactory<ContractWindow>([](ContractWindow& window) {
                window.setSaveHandler(&saveContractOfWindow);
            }),
            &mainWindow);
    });
    mainWindow.setOpenSavedContractDialog(
        [&] { OpenSavedContractDialog::showModal(context, &mainWindow); });
    mainWindow.setDeleteSavedContractDialog(
        [&] { DeleteSavedContractDialog::showModal(context, &mainWindow); });
    mainWindow.setAddContractTypeDialog(
        [&] { AddContractTypeDialog::showModal(context, &mainWindow); });
    mainWindow.setDeleteContractTypeDialog(
        [&] { DeleteContractTypeDialog::showModal(context, &mainWindow); });
    mainWindow.show();
    return app.exec();
}

using Command = std::function<int(const QStringList&)>;

// Built on the first call and not changed afterwards, so the iterator that runQuillmere() keeps
// stays valid. The help text in windowProgram() lists the commands by hand and needs a line for
// each new entry.
const std::map<QString, Command>& headlessCommands()
{
    static const std::map<QString, Command> commands{
        {u"new-store"_s, newStoreCommand},
        {u"types"_s, typesCommand},
        {u"generate"_s, generateCommand},
    };
    return commands;
}

// The first argument that is not an option: the name of a headless command, if it is one.
QString commandName(int argc, char* argv[])
{
    // Reads the raw arguments, as no QApplication exists yet.
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        // In "--store a.dkt types" the path would otherwise be taken for the command.
        // "--store=a.dkt" begins with a dash and is passed over as one piece.
        if (argument == u"--store"_s) {
            ++i; // its value
            continue;
        }
        if (!argument.startsWith(u'-'))
            return argument;
    }
    // The empty name matches no command, which leads to the windowed program.
    return {};
}

} // namespace

// The order matters: the platform variable is read when the QApplication is created, so the
// command must be known and the variable set before that.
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
    // A platform already chosen in the environment is left alone.
    if (onlyText && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Quillmere"_s);
    QApplication::setApplicationVersion(QStringLiteral(QUILLMERE_VERSION));

    // Taken from QApplication and not from argv, since Qt removes the options it handles itself,
    // such as -platform.
    QStringList arguments = QApplication::arguments();
    if (headless) {
        // Moves the command name to index 1: "quillmere --store a.dkt types" becomes "quillmere
        // types --store a.dkt". The commands count on it being the first positional argument. The
        // search starts at 1 to pass over the program name.
        arguments.removeAt(arguments.indexOf(command->first, 1));
        arguments.insert(1, command->first);
        return command->second(arguments);
    }
    return windowProgram(app, arguments);
}
