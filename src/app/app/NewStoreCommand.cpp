/*
 * Creates a store at the one location given and prints that location when it worked. The argument
 * is made absolute before the store is created, and the same value is then used for the output.
 */
#include "CommandParsing.h"
#include "Commands.h"
#include "store/StoreFile.h"
#include "store/StoreLocation.h"

#include <QCommandLineParser>

using namespace Qt::StringLiterals;

int newStoreCommand(const QStringList& arguments)
{
    const QString command = u"new-store"_s;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Creates an empty store at <location>: a new store file, or the store's tables in an "
        "empty PostgreSQL database (postgresql://user@host:port/database)."_s);
    parser.addPositionalArgument(u"location"_s,
                                 u"The store file to create (.dkt), or a postgresql:// address."_s,
                                 u"new-store <location>"_s);
    const ParseOutcome outcome = parseArguments(parser, arguments, command);
    if (!outcome.proceed)
        return outcome.status;
    // The command name counts as a positional argument, so one location makes two. This check also
    // guarantees that index 1 exists below.
    if (parser.positionalArguments().size() != 2)
        return usageError(command, u"new-store takes one location."_s);

    const QString path = absoluteStoreLocation(parser.positionalArguments().at(1));
    if (const Result<void> created = createStore(path); !created) {
        printError(created.failure().message);
        return exitFailure;
    }
    // Reached only after the store was created, so a printed location means success.
    printOut(shownStoreLocation(path) + u'\n');
    return exitSuccess;
}
