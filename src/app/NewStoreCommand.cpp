/*
 * Creates an empty store file at the path given on the command line and prints the absolute path.
 * Wrong arguments return a usage status; a failed creation prints its message and returns
 * exitFailure.
 */
#include "CommandParsing.h"
#include "Commands.h"
#include "store/StoreFile.h"

#include <QCommandLineParser>
#include <QDir>

using namespace Qt::StringLiterals;

int newStoreCommand(const QStringList& arguments)
{
    const QString command = u"new-store"_s;
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Creates an empty store file at <path>."_s);
    parser.addPositionalArgument(u"path"_s, u"The store file to create (.dkt)."_s,
                                 u"new-store <path>"_s);
    const ParseOutcome outcome = parseArguments(parser, arguments, command);
    if (!outcome.proceed)
        return outcome.status;
    // The command name is the first positional argument, so one path makes two.
    if (parser.positionalArguments().size() != 2)
        return usageError(command, u"new-store takes one path."_s);

    const QString path = QDir::current().absoluteFilePath(parser.positionalArguments().at(1));
    if (const Result<void> created = createDatabase(path); !created) {
        printError(created.failure().message);
        return exitFailure;
    }
    printOut(path + u'\n');
    return exitSuccess;
}
