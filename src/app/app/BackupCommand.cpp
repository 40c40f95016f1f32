/*
 * Copies the store that is in use and prints where the copy went. Without --to the copy goes to
 * the automatic backups folder and older automatic copies are pruned; with --to it goes into a
 * folder or onto a named file, and nothing is pruned. The three ways share one result, so a failed
 * copy is reported in one place. Standard output carries only the path of a copy when the whole
 * run succeeded, which lets a script read it.
 */
#include "CommandParsing.h"
#include "Commands.h"
#include "ConsoleUiServices.h"
#include "common/AppContext.h"
#include "store/StoreBackup.h"
#include "store/StoreLocation.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

int backupCommand(const QStringList& arguments)
{
    const QString command = u"backup"_s;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Makes a consistent copy of the store, also while the program is using it; the copy is "
        "a store file, also of a store on a server. Without --to the copy goes into the store's "
        "backups folder (beside a store file; for a store on a server, in the user's data "
        "folder), named with the date and time, and only the last %1 such copies are kept. "
        "Prints the copy's path."_s.arg(keptAutomaticBackups));
    parser.addPositionalArgument(u"backup"_s, QString(), u"backup"_s);
    parser.addOption(storeOption());
    const QCommandLineOption toOption(
        u"to"_s,
        u"Write the copy as <file>; an earlier copy of that name is replaced. A folder gets a "
        "copy named with the date and time."_s,
        u"file"_s);
    parser.addOption(toOption);
    const ParseOutcome outcome = parseArguments(parser, arguments, command);
    if (!outcome.proceed)
        return outcome.status;
    // The command's own name stays in the list as the first positional argument, so a size of 1
    // means that nothing else was given.
    if (parser.positionalArguments().size() != 1)
        return usageError(command, u"backup takes no arguments."_s);
    // An empty name would resolve to the current folder below and be taken for a folder to copy
    // into.
    if (parser.isSet(toOption) && parser.value(toOption).isEmpty())
        return usageError(command, u"--to needs a file name."_s);

    ConsoleUiServices ui;
    AppContext context(ui);
    if (!openStore(context, parser))
        return exitFailure;
    const QString storePath = context.store().path();
    const QDateTime now = context.now();
    Result<QString> made = QString();
    if (!parser.isSet(toOption)) {
        // The Automatic kind goes with the pruning below; copies asked for with --to are made as
        // Manual or under their own name.
        made = backUpStore(storePath, backupsFolder(storePath), now, BackupKind::Automatic);
        if (made) {
            // Pruning runs only once the new copy exists, so a failed backup never costs an older
            // one. When pruning fails the new copy stays, but the run counts as failed and its
            // path appears in the error text instead of on standard output.
            if (const Result<void> pruned = pruneAutomaticBackups(storePath); !pruned) {
                printError(u"The copy %1 was made, but an older one could not be removed: %2"_s.arg(
                    QDir::toNativeSeparators(*made), pruned.failure().message));
                return exitFailure;
            }
        }
    } else {
        const QString target = QDir::current().absoluteFilePath(parser.value(toOption));
        // Only an existing folder counts as one: a path that does not exist yet is taken as the
        // name of the file to write.
        made = QFileInfo(target).isDir() ? backUpStore(storePath, target, now, BackupKind::Manual)
                                         : backUpStoreToFile(storePath, target);
    }
    if (!made) {
        printError(u"The store %1 could not be copied: %2 (%3)"_s.arg(
            shownStoreLocation(storePath), made.failure().message,
            shownStoreLocation(made.failure().file)));
        return exitFailure;
    }
    printOut(QDir::toNativeSeparators(*made) + u'\n');
    return exitSuccess;
}
