#include "CommandParsing.h"
#include "Commands.h"
#include "ConsoleUiServices.h"
#include "common/AppContext.h"
#include "generation/ExportFile.h"
#include "generation/GenerationMessages.h"
#include "generation/GenerationState.h"
#include "generation/OdtExport.h"
#include "generation/ParallelPdfExport.h"
#include "generation/PdfExport.h"
#include "generation/Printing.h"
#include "generation/RecordLoop.h"
#include "saved/SavedContracts.h"
#include "store/ContractTypeTables.h"
#include "store/OfficeProfileTable.h"
#include "store/Store.h"
#include "store/StoreFile.h"
#include "store/StoreLocation.h"
#include "store/UserInfo.h"

#include <QCommandLineParser>
#include <QDir>
#include <QHash>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cstdio>
#include <span>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString command = u"generate"_s;

// What one run asks for, once the options have been checked.
struct GenerateRequest {
    QString type;                              // --type; may be empty when --saved names the type
    std::optional<QString> savedName;          // --saved: take the answers of this saved contract
    QList<int> answers;                        // --answers, when not --saved
    std::optional<QString> exportFile;         // --export, as an absolute path
    std::optional<QList<RecordRange>> records; // --records; every record when not given
    std::optional<QString> pdfFolder;          // --pdf, as an absolute path
    std::optional<QString> odtFolder;          // --odt, as an absolute path; print when neither
    std::optional<QString> printerName;        // --print NAME; the default printer when not given
    int jobs = 0; // --jobs; 0: one worker per core; at most maxPdfExportWorkers() run
};

// The records of a run: export-file lines and their record numbers (from 1), in the order asked.
struct ChosenRecords {
    QStringList lines;
    QList<int> numbers;
};

// The contract type as the store spells it and the answers to generate it with.
struct ContractChoice {
    QString type;
    QList<Answer> chosenAnswers;
};

// "--print" takes an optional printer name: "--print NAME" or "--print=NAME". The parser knows no
// optional values, so the name is taken out of the arguments before they are parsed.
std::optional<QString> takePrinterName(QStringList& arguments)
{
    std::optional<QString> printerName;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i).startsWith(u"--print="_s)) {
            printerName = arguments.at(i).mid(8);
            arguments[i] = u"--print"_s;
        } else if (arguments.at(i) == u"--print"_s && i + 1 < arguments.size() &&
                   !arguments.at(i + 1).startsWith(u'-')) {
            printerName = arguments.takeAt(i + 1);
        }
    }
    return printerName;
}

// Parses and checks the arguments into `request`. Returns the status to exit with when the
// command does not go on (help was shown, or the arguments are wrong), otherwise nullopt.
std::optional<int> readRequest(QCommandLineParser& parser, QStringList arguments,
                               GenerateRequest& request)
{
    request.printerName = takePrinterName(arguments);

    parser.setApplicationDescription(
        u"Generates the contracts of the chosen records with the given answers, one PDF file, "
        "one OpenDocument text file or one print job per record, as the contract window does. "
        "Prints the path of each file written, one per line, in record order (the PDF files "
        "first when both kinds are written)."_s);
    parser.addPositionalArgument(u"generate"_s, QString(), u"generate"_s);
    parser.addOption(storeOption());
    const QCommandLineOption typeOption(u"type"_s, u"The contract type."_s, u"name"_s);
    const QCommandLineOption answersOption(
        u"answers"_s,
        u"The answer numbers, one per question in question order, separated by commas."_s,
        u"list"_s);
    const QCommandLineOption savedOption(
        u"saved"_s, u"Use the answers of the saved contract <name>."_s, u"name"_s);
    const QCommandLineOption exportOption(
        u"export"_s, u"The export file to read (default: the store's export file)."_s, u"file"_s);
    const QCommandLineOption recordsOption(
        u"records"_s,
        u"Record numbers from 1 in file order, such as 2,3 or 1-4 (default: all records)."_s,
        u"list"_s);
    const QCommandLineOption pdfOption(u"pdf"_s, u"Write one PDF file per record into <dir>."_s,
                                       u"dir"_s);
    const QCommandLineOption odtOption(
        u"odt"_s, u"Write one OpenDocument text file (.odt) per record into <dir>, for editing."_s,
        u"dir"_s);
    const QCommandLineOption printOption(
        u"print"_s, u"Print one job per record, on the default printer or on [PRINTER]."_s);
    const QCommandLineOption jobsOption(
        u"jobs"_s,
        u"With --pdf, write the files with <n> workers (default: one per core; at most four per "
        "core, %1 on this computer)."_s.arg(maxPdfExportWorkers()),
        u"n"_s);
    parser.addOptions({typeOption, answersOption, savedOption, exportOption, recordsOption,
                       pdfOption, odtOption, printOption, jobsOption});
    const ParseOutcome outcome = parseArguments(parser, arguments, command);
    if (!outcome.proceed)
        return outcome.status;

    if (parser.positionalArguments().size() != 1)
        return usageError(command, u"generate takes no arguments besides its options."_s);
    if (parser.isSet(answersOption) == parser.isSet(savedOption))
        return usageError(command, u"Give either --answers or --saved."_s);
    if (!parser.isSet(typeOption) && !parser.isSet(savedOption))
        return usageError(command, u"Give the contract type with --type."_s);
    const bool writesFiles = parser.isSet(pdfOption) || parser.isSet(odtOption);
    if (writesFiles == parser.isSet(printOption))
        return usageError(command, u"Give --pdf or --odt (or both), or --print."_s);

    if (parser.isSet(answersOption)) {
        const std::optional<QList<int>> answers = parseAnswerList(parser.value(answersOption));
        if (!answers) {
            return usageError(
                command, u"--answers takes answer numbers separated by commas, such as 2,1,3."_s);
        }
        request.answers = *answers;
    }
    if (parser.isSet(recordsOption)) {
        request.records = parseRecordList(parser.value(recordsOption));
        if (!request.records) {
            return usageError(command,
                              u"--records takes record numbers from 1, such as 2,3 or 1-4."_s);
        }
    }

    if (parser.isSet(jobsOption)) {
        bool number = false;
        request.jobs = parser.value(jobsOption).toInt(&number);
        if (!number || request.jobs < 1)
            return usageError(command, u"--jobs takes a number of workers from 1."_s);
        if (!parser.isSet(pdfOption))
            return usageError(command, u"--jobs goes with --pdf; printing is one job at a time."_s);
    }

    const QDir current = QDir::current();
    request.type = parser.value(typeOption);
    if (parser.isSet(savedOption))
        request.savedName = parser.value(savedOption);
    if (parser.isSet(exportOption))
        request.exportFile = current.absoluteFilePath(parser.value(exportOption));
    if (parser.isSet(pdfOption))
        request.pdfFolder = current.absoluteFilePath(parser.value(pdfOption));
    if (parser.isSet(odtOption))
        request.odtFolder = current.absoluteFilePath(parser.value(odtOption));
    return std::nullopt;
}

// The answers of the request: those given, or those of the saved contract it names together with
// that contract's type. Prints why and returns nullopt when they cannot be had.
std::optional<ContractChoice> requestedAnswers(Store& store, const GenerateRequest& request)
{
    if (!request.savedName) {
        ContractChoice choice{request.type, {}};
        for (int answer : request.answers)
            choice.chosenAnswers << qint16(qMin(answer, 32767));
        return choice;
    }
    const Result<std::optional<SavedContract>> loaded =
        loadSavedContract(store, *request.savedName);
    if (!loaded) {
        printError(loaded.failure().message);
        return std::nullopt;
    }
    const std::optional<SavedContract>& saved = *loaded;
    if (!saved) {
        printError(u"There is no saved contract named \"%1\"."_s.arg(*request.savedName));
        return std::nullopt;
    }
    if (!request.type.isEmpty() && request.type.compare(saved->type, Qt::CaseInsensitive) != 0) {
        printError(u"The saved contract \"%1\" is of the contract type \"%2\", not \"%3\"."_s.arg(
            saved->name, saved->type, request.type));
        return std::nullopt;
    }
    return ContractChoice{saved->type, saved->chosenAnswers};
}

// Why the answers do not fit the contract type's questions, or empty text when they do.
QString answersProblem(const QString& type, std::span<const ContractTypeRow> questions,
                       const QList<Answer>& answers)
{
    if (answers.size() != qsizetype(questions.size())) {
        return u"The contract type \"%1\" has %2 question(s), but %3 answer(s) were given."_s.arg(
            type, QString::number(questions.size()), QString::number(answers.size()));
    }
    for (qsizetype i = 0; i < answers.size(); ++i) {
        const int answer = answers.at(i);
        const ContractTypeRow& question = questions[std::size_t(i)];
        if (answer < 1 || answer > maxAnswers || !question.fansw[answer - 1]) {
            return u"Question %1 (\"%2\") has no answer %3."_s.arg(
                QString::number(i + 1), textOrEmpty(question.fquests), QString::number(answer));
        }
    }
    return {};
}

// The contract type and answers to generate: the request's answers checked against the questions
// of the type as stored, the type spelt as the store spells it. Answers given on the command line
// must fit exactly; a saved contract whose type has changed since is only warned about. Prints why
// and returns nullopt when nothing can be generated.
std::optional<ContractChoice> chooseContract(Store& store, const GenerateRequest& request)
{
    std::optional<ContractChoice> choice = requestedAnswers(store, request);
    if (!choice)
        return std::nullopt;

    const Result<std::optional<QString>> found = findContractType(store, choice->type);
    if (!found) {
        printError(u"The contract type \"%1\" could not be looked up in %2: %3"_s.arg(
            choice->type, shownStoreLocation(store.path()), found.failure().message));
        return std::nullopt;
    }
    if (!*found) {
        printError(u"There is no contract type \"%1\" in the store."_s.arg(choice->type));
        return std::nullopt;
    }
    choice->type = **found;
    const Result<QList<ContractTypeRow>> rows = contractTypeRows(store, choice->type);
    if (!rows) {
        printError(u"The contract type \"%1\" could not be read from %2: %3"_s.arg(
            choice->type, shownStoreLocation(store.path()), rows.failure().message));
        return std::nullopt;
    }
    if (const QString problem = contractTypeRowsProblem(*rows); !problem.isEmpty()) {
        printError(contractTypeDamagedMessage(choice->type, problem));
        return std::nullopt;
    }
    const std::span<const ContractTypeRow> questions = questionRows(*rows);
    if (request.savedName) {
        if (choice->chosenAnswers.size() != qsizetype(questions.size())) {
            printError(contractTypeChangedMessage(choice->type, qsizetype(questions.size()),
                                                  choice->chosenAnswers.size()));
        }
    } else if (const QString problem =
                   answersProblem(choice->type, questions, choice->chosenAnswers);
               !problem.isEmpty()) {
        printError(problem);
        return std::nullopt;
    }
    return choice;
}

// The record lines to generate: from the export file given, or the store's own, narrowed to the
// records the request numbers, in the order it numbers them. Every number is checked against the
// records the file holds before any list of records is made. Reports why and returns nullopt when
// there are none to generate.
std::optional<ChosenRecords> chooseRecords(AppContext& context, UiServices& ui,
                                           const GenerateRequest& request)
{
    std::optional<QString> path = request.exportFile;
    if (!path) {
        ExportFileError error;
        path = configuredExportFile(context.store(), &error);
        if (!path) {
            // An unreadable profile says why; for a file that is not named, the window's words
            // point to its menu, and here the option is the way.
            printError(error.problem == ExportFileProblem::ProfileUnreadable
                           ? error.text()
                           : u"No export file is named in the office profile. Give one with "
                             "--export FILE."_s);
            return std::nullopt;
        }
    }

    // Only the records asked for are kept while the file streams past.
    const auto asked = [&](int number) {
        return !request.records || std::any_of(request.records->cbegin(), request.records->cend(),
                                               [&](const RecordRange& r) {
                                                   return r.first <= number && number <= r.last;
                                               });
    };
    QHash<int, QString> kept;
    const Result<int> count = readExportRecords(*path, [&](int number, const QString& line) {
        if (asked(number))
            kept.insert(number, line);
    });
    if (!count) {
        printError(u"The export file %1 cannot be used: %2"_s.arg(QDir::toNativeSeparators(*path),
                                                                  count.failure().message));
        return std::nullopt;
    }
    // The file given here is the export file of this run, whatever the profile names.
    if (request.exportFile)
        context.setExportConfigured(true);
    if (*count == 0) {
        showExportFileProblem(ui, ExportFileProblem::NoRecords);
        return std::nullopt;
    }
    const QList<RecordRange> ranges =
        request.records.value_or(QList<RecordRange>{RecordRange{1, *count}});
    for (const RecordRange& range : ranges) {
        if (range.last > *count) {
            printError(u"There is no record %1: the export file holds %2 record(s)."_s.arg(
                QString::number(std::max(range.first, *count + 1)), QString::number(*count)));
            return std::nullopt;
        }
    }
    ChosenRecords chosen;
    for (const RecordRange& range : ranges) {
        for (int number = range.first; number <= range.last; ++number) {
            chosen.lines << kept.value(number);
            chosen.numbers << number;
        }
    }
    return chosen;
}

// "Contract n of m" on standard error while the files are written, when it is a terminal.
class Progress {
public:
    explicit Progress(int total) : m_total(total), m_shown(isatty(fileno(stderr)) != 0) {}
    ~Progress()
    {
        if (m_shown && m_started)
            std::fputs("\n", stderr);
    }
    void document(int index)
    {
        if (!m_shown)
            return;
        m_started = true;
        std::fputs(qUtf8Printable(u"\rContract %1 of %2"_s.arg(QString::number(index + 1),
                                                               QString::number(m_total))),
                   stderr);
        std::fflush(stderr);
    }

private:
    int m_total;
    bool m_shown;
    bool m_started = false;
};

// A run succeeds only when nothing had to be reported on the way.
int finalStatus(const ConsoleUiServices& ui)
{
    return ui.messageCount() == 0 ? exitSuccess : exitFailure;
}

// The files to write: PDF or OpenDocument text.
enum class FileKind { Pdf, Odt };

// Writes one file of `kind` per record into `folder` and prints the path of each file as soon as
// it is complete, in record order, so that a run stopped halfway still tells which contracts
// exist. PDF files are written by `jobs` workers (0: one per core).
int writeFiles(AppContext& context, const ConsoleUiServices& ui, FileKind kind,
               const QString& folder, int jobs, const ContractChoice& choice,
               const ChosenRecords& records)
{
    Store& store = context.store();
    const Result<std::optional<OfficeProfileRow>> profile = readOfficeProfileRow(store);
    if (!profile) {
        printError(u"The office profile could not be read from %1: %2"_s.arg(
            shownStoreLocation(store.path()), profile.failure().message));
        return exitFailure;
    }
    const QString identifier = *profile ? textOrEmpty((*profile)->identifier) : QString();
    if (!QDir().mkpath(folder)) {
        printError(u"The folder %1 could not be made."_s.arg(QDir::toNativeSeparators(folder)));
        return exitFailure;
    }
    Progress progress(int(records.lines.size()));
    const auto printPath = [](const QString& file) {
        printOut(file + u'\n');
        std::fflush(stdout);
    };
    ExportOptions options;
    options.today = context.today();
    options.fillFields = context.exportConfigured();
    options.recordNumbers = records.numbers;
    options.documentStarted = [&](int index) { progress.document(index); };
    options.fileWritten = printPath;
    ExportReport report;
    if (kind == FileKind::Pdf) {
        PdfExportRun run;
        run.options = options;
        run.workers = jobs;
        report = exportContractsInParallel(store, folder, choice.type, choice.chosenAnswers,
                                           records.lines, identifier, run);
    } else {
        report = exportContractsToOdt(store, folder, choice.type, choice.chosenAnswers,
                                      records.lines, identifier, options);
    }
    if (report.malformedRecord)
        reportMalformedRecord(context);
    if (!report.outcome) {
        printError(report.outcome.failure().message);
        return exitFailure;
    }
    return finalStatus(ui);
}

// Prints one job per record on the named printer, or on the default printer.
int printRecords(AppContext& context, const ConsoleUiServices& ui,
                 const std::optional<QString>& printerName, const ContractChoice& choice,
                 const QStringList& records)
{
    const QStringList installed = QPrinterInfo::availablePrinterNames();
    if (installed.isEmpty()) {
        printError(u"No printer is installed on this computer. To keep the contracts as files, "
                   "use --pdf DIR instead of --print."_s);
        return exitFailure;
    }
    const QPrinterInfo printerInfo =
        printerName ? QPrinterInfo::printerInfo(*printerName) : QPrinterInfo::defaultPrinter();
    if (printerInfo.isNull()) {
        printError(
            printerName
                ? u"There is no printer named \"%1\". The printers: %2."_s.arg(
                      *printerName, installed.join(u", "_s))
                : u"No printer is set as the default. Name one with --print PRINTER: %1."_s.arg(
                      installed.join(u", "_s)));
        return exitFailure;
    }
    QPrinter printer(printerInfo, QPrinter::HighResolution);
    GenerationState state;
    state.contractType = choice.type;
    state.setChosenAnswers(choice.chosenAnswers);
    if (!state.writeRecordFile(records)) {
        printError(u"The temporary record file could not be written."_s);
        return exitFailure;
    }
    const Result<void> printed = printContracts(context, state, printer);
    state.removeRecordFile();
    if (!printed) {
        printError(u"The contracts could not be printed.\n"_s + printed.failure().message);
        return exitFailure;
    }
    return finalStatus(ui);
}

} // namespace

int generateCommand(const QStringList& arguments)
{
    QCommandLineParser parser;
    GenerateRequest request;
    if (const std::optional<int> status = readRequest(parser, arguments, request))
        return *status;

    ConsoleUiServices ui;
    AppContext context(ui);
    if (!openStore(context, parser))
        return exitFailure;
    const std::optional<ContractChoice> choice = chooseContract(context.store(), request);
    if (!choice)
        return exitFailure;
    const std::optional<ChosenRecords> records = chooseRecords(context, ui, request);
    if (!records)
        return exitFailure;
    if (!request.pdfFolder && !request.odtFolder)
        return printRecords(context, ui, request.printerName, *choice, records->lines);

    // With both kinds, both are written whatever became of the first, and each reads the records
    // alike: the second starts from the same exportConfigured, even when a malformed record
    // cleared it during the first.
    const bool exportConfigured = context.exportConfigured();
    int status = exitSuccess;
    if (request.pdfFolder)
        status = writeFiles(context, ui, FileKind::Pdf, *request.pdfFolder, request.jobs, *choice,
                            *records);
    if (request.odtFolder) {
        context.setExportConfigured(exportConfigured);
        status = std::max(status, writeFiles(context, ui, FileKind::Odt, *request.odtFolder,
                                             request.jobs, *choice, *records));
    }
    return status;
}
