#include "CommandLine.h"

#include "CommandParsing.h"
#include "Commands.h"
#include "common/ProgramIdentity.h"
#include "generation/RecordFiles.h"

#include <QApplication>

#include <functional>
#include <map>

using namespace Qt::StringLiterals;

namespace {

using Command = std::function<int(const QStringList&)>;

const std::map<QString, Command>& headlessCommands()
{
    static const std::map<QString, Command> commands{
        {u"new-store"_s, newStoreCommand},
        {u"copy-store"_s, copyStoreCommand},
        {u"types"_s, typesCommand},
        {u"generate"_s, generateCommand},
        {u"check"_s, checkCommand},
        {u"backup"_s, backupCommand},
        {u"export-type"_s, exportTypeCommand},
        {u"import-type"_s, importTypeCommand},
        {u"replace"_s, replaceCommand},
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
        onlyText = onlyText || argument == "--help" || argument == "-h" || argument == "-?" ||
                   argument == "--version" || argument == "-v" || argument == "--help-all";
    }
    if (onlyText && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    applyProgramIdentity();

    // Record files that runs killed before their end left behind hold clients' data: they go now.
    // Those of instances still running stay.
    removeLeftoverRecordFiles();

    QStringList arguments = QApplication::arguments();
    int status = exitSuccess;
    if (headless) {
        arguments.removeAt(arguments.indexOf(command->first, 1));
        arguments.insert(1, command->first);
        status = command->second(arguments);
    } else {
        status = windowProgram(app, arguments);
    }
    // Windows still open at the end (a saved contract's, hidden when the program was left) are
    // not destroyed, so their record files go here with the run's folder.
    removeRecordFileFolder();
    return status;
}
