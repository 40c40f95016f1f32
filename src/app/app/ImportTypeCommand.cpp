/*
 * Turns contract-type files named on the command line into new contract types of the store. The
 * arguments are parsed and checked first, then folders are expanded to a flat list of paths, and
 * only after that is the store opened for writing. Each path then goes through reading, importing
 * and reporting on its own, so the files share nothing but the open store and the exit status.
 */
#include "CommandParsing.h"
#include "Commands.h"
#include "ConsoleUiServices.h"
#include "authoring/ContractCheck.h"
#include "authoring/ContractTypeFile.h"
#include "common/AppContext.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The files that the arguments name: a file as it is, a folder as its contract-type files in
// the order of their names.
QStringList filesToImport(const QStringList& arguments)
{
    QStringList files;
    for (const QString& argument : arguments) {
        // A relative argument is resolved against the current directory. A path that does not
        // exist is not a folder either, so it stays in the list as a file and any trouble with it
        // comes up when it is read.
        const QString path = QDir::current().absoluteFilePath(argument);
        if (!QFileInfo(path).isDir()) {
            files << path;
            continue;
        }
        const QDir folder(path);
        // The listing does not go down into subfolders. It yields bare names, which is why each is
        // joined to the folder again before it is added.
        for (const QString& name :
             folder.entryList({u"*."_s + contractTypeFileSuffix}, QDir::Files, QDir::Name))
            files << folder.filePath(name);
    }
    return files;
}

// Imports one file; false when nothing was imported.
bool importFile(Store& store, const QString& path, const std::optional<QString>& name)
{
    const QString shown = QDir::toNativeSeparators(path);
    const Result<ContractTypeFileContent> content = readContractTypeFile(path);
    if (!content) {
        printError(content.failure().message);
        return false;
    }
    // There are two ways to fail here: a failed Result means the import itself broke off, while a
    // refusal inside a successful Result means the type was turned down for a reason. Both must be
    // tested before the import counts as done.
    const Result<ContractTypeImport> imported = importContractType(store, *content, name);
    if (!imported) {
        printError(u"The contract type of the file %1 was not imported: %2"_s.arg(
            shown, imported.failure().message));
        return false;
    }
    if (imported->refusal) {
        // The hint to use --as helps only when no name was given. With --as already set, a name in
        // use falls to the general message, which carries the refusal's own reason.
        if (imported->nameInUse && !name) {
            printError(u"The file %1 was not imported: the store uses the name \"%2\" already. "
                       "Give the contract type another name with --as NAME."_s.arg(
                           shown, escapedForTerminal(imported->type)));
        } else {
            printError(u"The file %1 was not imported under the name \"%2\": %3"_s.arg(
                shown, escapedForTerminal(imported->type), *imported->refusal));
        }
        return false;
    }
    printOut(u"%1: imported as \"%2\"\n"_s.arg(shown, escapedForTerminal(imported->type)));
    // Findings are printed for information and do not change the result: a type imported with
    // findings still returns true.
    for (const ContractFinding& finding : imported->findings)
        printOut(escapedForTerminal(findingLine(imported->type, finding)) + u'\n');
    return true;
}

} // namespace

int importTypeCommand(const QStringList& arguments)
{
    const QString command = u"import-type"_s;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Makes a new contract type of the store from each contract-type file (.%1) given, or "
        "from every such file of a folder given. The type takes the name the file holds, which "
        "must pass the rules of Add New Contract and not be in use; each file is read and "
        "checked whole and written in one transaction, so that a file refused leaves the store "
        "as it was. Check runs on each new type and its findings are printed. Exits with 1 when "
        "a file was not imported."_s.arg(contractTypeFileSuffix));
    parser.addPositionalArgument(u"import-type"_s, QString(), u"import-type"_s);
    parser.addPositionalArgument(u"files"_s, u"Contract-type files, or folders of them."_s,
                                 u"<file>..."_s);
    parser.addOption(storeOption());
    const QCommandLineOption asOption(
        u"as"_s, u"Name the new contract type <name> instead (one file only)."_s, u"name"_s);
    parser.addOption(asOption);
    const ParseOutcome outcome = parseArguments(parser, arguments, command);
    if (!outcome.proceed)
        return outcome.status;
    // The first positional argument is the command name itself, so the paths start at index 1.
    const QStringList files = filesToImport(parser.positionalArguments().mid(1));
    if (parser.positionalArguments().size() < 2)
        return usageError(command, u"import-type needs a file."_s);
    // The count is taken after folders are expanded. A folder holding exactly one contract-type
    // file is accepted with --as, one holding two or none is not.
    if (parser.isSet(asOption) && files.size() != 1)
        return usageError(command, u"--as names one contract type: give one file."_s);
    // Trimming serves this test only: a name of blanks is refused here, but any other name is
    // passed on with its spaces as typed.
    if (parser.isSet(asOption) && parser.value(asOption).trimmed().isEmpty())
        return usageError(command, u"--as needs a name."_s);

    ConsoleUiServices ui;
    AppContext context(ui);
    if (!openStore(context, parser, Store::Access::ReadWrite))
        return exitFailure;
    // A failure is remembered but does not stop the loop. With three files of which the second is
    // refused, the first and third are still imported and the command returns exitFailure.
    int status = exitSuccess;
    for (const QString& file : files) {
        if (!importFile(context.store(), file,
                        parser.isSet(asOption) ? std::optional<QString>(parser.value(asOption))
                                               : std::nullopt))
            status = exitFailure;
    }
    return status;
}
