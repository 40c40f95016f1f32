/*
 * Checks one or all contract types of a store and prints each finding on its own line. The
 * arguments are settled first, then the store is opened, the optional export file is reduced to
 * its field counts, and the types to check are listed. Any failure up to there ends the run before
 * a type is checked. After that, a type that cannot be read is reported and the others are still
 * checked. Findings go to standard output and failures to standard error, and the exit status sums
 * up both.
 */
#include "CommandParsing.h"
#include "Commands.h"
#include "ConsoleUiServices.h"
#include "authoring/ContractCheck.h"
#include "common/AppContext.h"
#include "generation/ExportFile.h"
#include "store/StoreFile.h"

#include <QCommandLineParser>
#include <QDir>

using namespace Qt::StringLiterals;

namespace {

const QString command = u"check"_s;

// The contract types to check as the store spells them: the one named, or all. Prints why and
// returns nullopt when the named type is not in the store or the types cannot be read.
std::optional<QStringList> typesToCheck(Store& store, const std::optional<QString>& named)
{
    // Only a missing option means all types. An empty --type value is still a name and is looked
    // up like any other.
    if (!named) {
        const Result<QStringList> types = listContractTypes(store);
        if (!types) {
            printError(u"The contract types cannot be read: %1"_s.arg(types.failure().message));
            return std::nullopt;
        }
        return *types;
    }
    // The result has two layers: the outer one fails when the lookup itself failed, the inner one
    // is empty when the lookup worked but found no such type. They need different messages, and
    // the outer one must be tested before it is unwrapped.
    const Result<std::optional<QString>> found = findContractType(store, *named);
    if (!found) {
        printError(u"The contract type \"%1\" could not be looked up: %2"_s.arg(
            *named, found.failure().message));
        return std::nullopt;
    }
    if (!*found) {
        printError(u"There is no contract type \"%1\" in the store."_s.arg(*named));
        return std::nullopt;
    }
    // The first star unwraps the result, the second the optional. The spelling found is passed on
    // instead of the one typed, so the findings are printed under the store's own name for the
    // type.
    return QStringList{**found};
}

// The records of the export file at `path` by their number of fields; prints why and returns
// nullopt when it cannot be read or holds no record.
std::optional<ExportFieldCount> exportFieldsOf(const QString& path)
{
    const Result<QStringList> lines = readExportFile(path);
    if (!lines) {
        printError(u"The export file %1 cannot be read: %2"_s.arg(QDir::toNativeSeparators(path),
                                                                  lines.failure().message));
        return std::nullopt;
    }
    ExportFieldCount fields = countExportFields(*lines);
    // A file can be read well and still hold no record. Without this test the field numbers would
    // be checked against no widths at all.
    if (fields.recordFields.isEmpty()) {
        printError(u"The export file %1 holds no record."_s.arg(QDir::toNativeSeparators(path)));
        return std::nullopt;
    }
    return fields;
}

} // namespace

int checkCommand(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Checks contract types for faults that would show only on a printed contract: field "
        "placeholders that name no field or are not closed, answers without contract text or "
        "without a caption, questions that New Contracts cannot ask, questions alike. Prints one "
        "line per finding, \"type: place: message\"; a warning may be intended. Exits with 1 when "
        "an error was found, 0 otherwise."_s);
    parser.addPositionalArgument(u"check"_s, QString(), u"check"_s);
    parser.addOption(storeOption());
    const QCommandLineOption typeOption(
        u"type"_s, u"Check only the contract type <name> (default: all)."_s, u"name"_s);
    const QCommandLineOption exportOption(
        u"export"_s,
        u"Check field numbers against the records of the export file <file>: beyond the widest "
        "record is an error, beyond a shorter record a warning that counts those records."_s,
        u"file"_s);
    parser.addOptions({typeOption, exportOption});
    const ParseOutcome outcome = parseArguments(parser, arguments, command);
    if (!outcome.proceed)
        return outcome.status;
    if (parser.positionalArguments().size() != 1)
        return usageError(command, u"check takes no arguments besides its options."_s);

    ConsoleUiServices ui;
    AppContext context(ui);
    if (!openStore(context, parser))
        return exitFailure;
    // Stays empty when --export is not given; checkContractType() receives it either way.
    std::optional<ExportFieldCount> exportFields;
    if (parser.isSet(exportOption)) {
        // A relative path is resolved against the current folder. The file is read before the
        // types are listed, so a wrong path stops the run before any finding is printed.
        exportFields = exportFieldsOf(QDir::current().absoluteFilePath(parser.value(exportOption)));
        if (!exportFields)
            return exitFailure;
    }
    const std::optional<QStringList> types = typesToCheck(
        context.store(),
        parser.isSet(typeOption) ? std::optional<QString>(parser.value(typeOption)) : std::nullopt);
    if (!types)
        return exitFailure;

    // The status only ever moves from success to failure. With three types, where the first has an
    // error, the second cannot be read and the third has only a warning, all three are visited and
    // the run ends with 1. A store without types prints nothing and ends with 0.
    int status = exitSuccess;
    for (const QString& type : *types) {
        const Result<QList<ContractFinding>> findings =
            checkContractType(context.store(), type, exportFields);
        if (!findings) {
            printError(u"The contract type \"%1\" cannot be read: %2"_s.arg(
                type, findings.failure().message));
            status = exitFailure;
            continue;
        }
        for (const ContractFinding& finding : *findings)
            printOut(findingLine(type, finding) + u'\n');
        // Warnings are printed like errors but leave the status alone.
        if (hasErrors(*findings))
            status = exitFailure;
    }
    return status;
}
