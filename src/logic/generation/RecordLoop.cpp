/*
 * Loads and checks what the record loop works on: the rows of a contract type and the record lines
 * of the export file. Each loader hands back usable data or the reason there is none, so a
 * successful result is not empty. RecordQueue then deals the records out in passes, moving an
 * index forward and leaving its list whole.
 */
#include "generation/RecordLoop.h"

#include "generation/ExportFile.h"
#include "store/ContractTypeTables.h"
#include "store/Store.h"

using namespace Qt::StringLiterals;

QString contractTypeCorruptedMessage(const QString& type)
{
    return u"Error loading contract: "_s + type + u"!\nThe contract type is corrupted!"_s;
}

QString contractTypeDamagedMessage(const QString& type, const QString& problem)
{
    return u"The contract type \"%1\" is damaged: %2. Its rows must be numbered 0 for the "
           "opening text and 1, 2, 3, ... for the questions, each number once; renumber them in "
           "the "
           "store before using the type."_s.arg(type, problem);
}

Result<QList<ContractTypeRow>> loadContractTypeRows(Store& store, const QString& type)
{
    Result<QList<ContractTypeRow>> rows = contractTypeRows(store, type);
    if (!rows) {
        // The store's file and kind travel along with the longer text, so a caller can still tell
        // kinds of failure apart.
        return Failure{contractTypeCorruptedMessage(type) + u'\n' + rows.failure().message,
                       rows.failure().file, rows.failure().kind};
    }
    if (rows->isEmpty())
        return Failure{contractTypeCorruptedMessage(type), store.path()};
    if (const QString problem = contractTypeRowsProblem(*rows); !problem.isEmpty()) {
        return Failure{contractTypeCorruptedMessage(type) + u'\n' +
                           contractTypeDamagedMessage(type, problem),
                       store.path()};
    }
    return rows;
}

std::optional<QStringList> loadExportRecords(Store& store, ExportFileError* error)
{
    std::optional<QStringList> lines = openExportFile(store, error);
    if (!lines)
        return std::nullopt;
    QStringList records;
    for (const QString& line : std::as_const(*lines)) {
        if (isRecordLine(line))
            records << line;
    }
    if (records.isEmpty()) {
        // The reason is optional: a caller that passes null learns of the failure from nullopt
        // alone.
        if (error)
            *error = {ExportFileProblem::NoRecords, {}};
        return std::nullopt;
    }
    return records;
}

RecordQueue::RecordQueue(QStringList records) : m_records(std::move(records)) {}

QStringList RecordQueue::takePass(Mode mode)
{
    // With three records in separate mode, three calls give one record each; the fourth finds
    // recordsLeft() at 0, takes an empty pass and leaves m_next at 3.
    const qsizetype count =
        mode == Mode::Separate ? qMin<qsizetype>(1, recordsLeft()) : recordsLeft();
    QStringList pass = m_records.mid(m_next, count);
    m_next += count;
    return pass;
}
