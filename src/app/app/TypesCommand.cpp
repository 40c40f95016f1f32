/*
 * Runs the console command that prints the contract types of a store. The arguments are parsed
 * first, then the store is opened, then the whole list is read before the first name is printed. A
 * failure at one of these steps ends the command with its own status and no names on the output.
 */
#include "CommandParsing.h"
#include "Commands.h"
#include "ConsoleUiServices.h"
#include "common/AppContext.h"
#include "store/StoreFile.h"
#include "store/StoreLocation.h"

#include <QCommandLineParser>

using namespace Qt::StringLiterals;

int typesCommand(const QStringList& arguments)
{
    const QString command = u"types"_s;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Lists the contract types of the store, one per line. Control characters in a name are "
        "shown escaped (\\n, \\t, \\x1B, ...), and a backslash as \\\\."_s);
    parser.addPositionalArgument(u"types"_s, QString(), u"types"_s);
    parser.addOption(storeOption());
    const ParseOutcome outcome = parseArguments(parser, arguments, command);
    if (!outcome.proceed)
        return outcome.status;
    // The command's own name is the one positional argument expected, so a single extra word makes
    // two and is refused.
    if (parser.positionalArguments().size() != 1)
        return usageError(command, u"types takes no arguments."_s);

    ConsoleUiServices ui;
    AppContext context(ui);
    if (!openStore(context, parser))
        return exitFailure;
    const Result<QStringList> types = listContractTypes(context.store());
    if (!types) {
        printError(u"The contract types of %1 could not be read: %2"_s.arg(
            shownStoreLocation(types.failure().file), types.failure().message));
        return exitFailure;
    }
    for (const QString& type : *types)
        printOut(escapedForTerminal(type) + u'\n');
    return exitSuccess;
}
