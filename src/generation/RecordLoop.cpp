/*
 * Prepares what a run of contracts needs: the rows of a contract type, checked for their
 * numbering, and the record lines of the export file. When a check here fails, the loader tells
 * the user through UiServices and returns nullopt, so the caller has to stop there. The queue then
 * hands out the records pass by pass, in file order.
 */
#include "generation/RecordLoop.h"

#include "generation/ExportFile.h"
#include "shell/UiServices.h"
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

std::optional<QList<ContractTypeRow>> loadContractTypeRows(Store& store, UiServices& ui,
                                                           const QString& type)
{
    Result<QList<ContractTypeRow>> rows = contractTypeRows(store, type);
    // A failed read and a type without rows get the same message. The failure is tested first
    // because rows-> needs a result that holds a value.
    if (!rows || rows->isEmpty()) {
        ui.message(contractTypeCorruptedMessage(type), MessageButtons::Ok, MessageIcon::None);
        return std::nullopt;
    }
    if (const QString problem = contractTypeRowsProblem(*rows); !problem.isEmpty()) {
        ui.message(contractTypeCorruptedMessage(type) + u'\n' +
                       contractTypeDamagedMessage(type, problem),
                   MessageButtons::Ok, MessageIcon::None);
        return std::nullopt;
    }
    return std::move(*rows);
}

std::optional<QStringList> loadExportRecords(Store& store, UiServices& ui)
{
    std::optional<QStringList> lines = openExportFile(store, ui);
    if (!lines)
        return std::nullopt;
    QStringList records;
    for (const QString& line : std::as_const(*lines)) {
        if (isRecordLine(line))
            records << line;
    }
    if (records.isEmpty()) {
        showExportFileProblem(ui, ExportFileProblem::NoRecords);
        return std::nullopt;
    }
    return records;
}

RecordQueue::RecordQueue(QStringList records) : m_records(std::move(records)) {}

QStringList RecordQueue::takePass(Mode mode)
{
    // Separate takes one record a pass, any other mode all that are left. Three records in
    // Separate give passes of 1, 1 and 1; after that qMin makes the count 0 and the pass is empty.
    const qsizetype count =
        mode == Mode::Separate ? qMin<qsizetype>(1, recordsLeft()) : recordsLeft();
    QStringList pass = m_records.mid(m_next, count);
    m_next += count;
    return pass;
}
