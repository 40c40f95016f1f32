/*
 * Writes one contract type, or all of them, from the store to files and prints the path of each
 * file written. Option combinations and the target folder are checked before the store is opened,
 * so a mistake there costs no connection. Both ways then fill the same list of types, and one loop
 * exports them. A type that fails does not stop the rest, but makes the whole run end with
 * failure.
 */
#include "CommandParsing.h"
#include "Commands.h"
#include "ConsoleUiServices.h"
#include "authoring/ContractTypeFile.h"
#include "common/AppContext.h"
#include "store/StoreFile.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

int exportTypeCommand(const QStringList& arguments)
{
    const QString command = u"export-type"_s;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Writes a contract type as a contract-type file (.%1): JSON text with the type's "
        "name, opening text and questions, one value per line, which another store takes in "
        "with import-type. A file is written under a temporary name and renamed into place; a "
        "file that exists already is not replaced. Prints the path of each file written."_s.arg(
            contractTypeFileSuffix));
    parser.addPositionalArgument(u"export-type"_s, QString(), u"export-type"_s);
    parser.addOption(storeOption());
    const QCommandLineOption typeOption(u"type"_s, u"Export the contract type <name>."_s,
                                        u"name"_s);
    const QCommandLineOption allOption(
        u"all"_s, u"Export every contract type, each as \"<type>.%1\" in the folder that --to "
                  "names."_s.arg(contractTypeFileSuffix));
    const QCommandLineOption toOption(
        u"to"_s,
        u"Write the file <path> (default: \"<type>.%1\" in the current folder); with --all, or "
        "when <path> is a folder, the folder to write into."_s.arg(contractTypeFileSuffix),
        u"path"_s);
    parser.addOptions({typeOption, allOption, toOption});
    const ParseOutcome outcome = parseArguments(parser, arguments, command);
    if (!outcome.proceed)
        return outcome.status;
    if (parser.positionalArguments().size() != 1)
        return usageError(command, u"export-type takes no arguments besides its options."_s);
    // Equal values mean that both options were given or neither was; exactly one is wanted.
    if (parser.isSet(typeOption) == parser.isSet(allOption))
        return usageError(command, u"export-type needs either --type NAME or --all."_s);
    // A single type may default to the current folder, but writing every type there has to be
    // asked for by name.
    if (parser.isSet(allOption) && !parser.isSet(toOption))
        return usageError(command, u"--all needs --to and the folder to write into."_s);
    // An empty path would resolve to the current folder and hide the mistake.
    if (parser.isSet(toOption) && parser.value(toOption).isEmpty())
        return usageError(command, u"--to needs a path."_s);

    // The default is a folder, so the loop below puts a file named after the type into it.
    const QString to = parser.isSet(toOption)
                           ? QDir::current().absoluteFilePath(parser.value(toOption))
                           : QDir::currentPath();
    // The folder is not created. Without this test, the loop would take a missing folder for a
    // file name and aim every type at that same path.
    if (parser.isSet(allOption) && !QFileInfo(to).isDir()) {
        printError(u"The folder %1 does not exist."_s.arg(QDir::toNativeSeparators(to)));
        return exitFailure;
    }

    ConsoleUiServices ui;
    AppContext context(ui);
    if (!openStore(context, parser))
        return exitFailure;
    QStringList types;
    if (parser.isSet(allOption)) {
        const Result<QStringList> listed = listContractTypes(context.store());
        if (!listed) {
            printError(u"The contract types cannot be read: %1"_s.arg(listed.failure().message));
            return exitFailure;
        }
        types = *listed;
    } else {
        // The type as the store spells it, which names its file.
        const QString named = parser.value(typeOption);
        const Result<std::optional<QString>> found = findContractType(context.store(), named);
        // Covers a failed lookup and a type that is not there. The order matters, as the inner
        // value may be read only when the lookup worked; the message below makes the same
        // distinction before it touches the failure.
        if (!found || !*found) {
            printError(found ? u"There is no contract type \"%1\" in the store."_s.arg(
                                   escapedForTerminal(named))
                             : u"The contract type \"%1\" could not be looked up: %2"_s.arg(
                                   escapedForTerminal(named), found.failure().message));
            return exitFailure;
        }
        // The first star unwraps the result, the second the optional.
        types << **found;
    }

    // Once set to failure it stays so, whatever the later types do. With --all on a store without
    // types the loop does not run and the command succeeds without output.
    int status = exitSuccess;
    for (const QString& type : types) {
        // With --type Lease --to out, an existing folder "out" receives a file named after the
        // type, while otherwise "out" itself is the file to write. With --all the earlier test has
        // made sure that it is a folder.
        const QString path =
            QFileInfo(to).isDir() ? QDir(to).filePath(contractTypeFileName(type)) : to;
        const Result<QString> written = exportContractType(context.store(), type, path);
        if (!written) {
            printError(written.failure().message);
            status = exitFailure;
            continue;
        }
        // Prints the path the export returned, as soon as that file is written, so files finished
        // before a later failure are still listed.
        printOut(QDir::toNativeSeparators(*written) + u'\n');
    }
    return status;
}
