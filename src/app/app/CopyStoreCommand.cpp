/*
 * Copies one store into a new one, with both locations taken from the command line. It neither
 * opens a store through openStore() nor adds the --store option, so the saved setting plays no
 * part and --store is a usage error here. The copying and its refusals lie in copyStore(); this
 * code reports the outcome.
 */
#include "CommandParsing.h"
#include "Commands.h"
#include "store/StoreCopy.h"
#include "store/StoreLocation.h"

#include <QCommandLineParser>

using namespace Qt::StringLiterals;

int copyStoreCommand(const QStringList& arguments)
{
    const QString command = u"copy-store"_s;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Copies the whole store at <from> into a new store at <to>: a store file or a "
        "PostgreSQL database (postgresql://user@host:port/database), either way. The target must "
        "be a file that does not exist yet or an empty database; it is written in one "
        "transaction. Names the target cannot keep as they are (too long for a server, or two "
        "that it would take as one) refuse the copy before anything is written."_s);
    parser.addPositionalArgument(u"from"_s, u"The store to copy."_s, u"copy-store <from>"_s);
    parser.addPositionalArgument(u"to"_s, u"The new store."_s, u"<to>"_s);
    const ParseOutcome outcome = parseArguments(parser, arguments, command);
    if (!outcome.proceed)
        return outcome.status;
    // The command's own name is the first of the three, so the locations are at 1 and 2.
    if (parser.positionalArguments().size() != 3)
        return usageError(command, u"copy-store takes two locations."_s);

    const QString from = absoluteStoreLocation(parser.positionalArguments().at(1));
    const QString to = absoluteStoreLocation(parser.positionalArguments().at(2));
    if (const Result<void> copied = copyStore(from, to); !copied) {
        printError(u"The store could not be copied: "_s + copied.failure().message);
        return exitFailure;
    }
    // Printed only after the copy succeeded, in the form meant for display.
    printOut(shownStoreLocation(to) + u'\n');
    return exitSuccess;
}
