/*
 * Passes the results of the generation logic through to the caller and shows a message when there
 * is none. Export file errors all meet in showExportFileError(); the contract type and malformed
 * record messages go to the UI directly.
 */
#include "generation/GenerationMessages.h"

#include "generation/RecordLoop.h"
#include "common/AppContext.h"
#include "common/UiServices.h"

void showExportFileProblem(UiServices& ui, ExportFileProblem problem)
{
    showExportFileError(ui, {problem, {}});
}

void showExportFileError(UiServices& ui, const ExportFileError& error)
{
    ui.message(error.text(), MessageButtons::Ok, MessageIcon::Exclamation, error.title());
}

std::optional<QString> configuredExportFile(Store& store, UiServices& ui)
{
    ExportFileError error;
    // The error pointer selects the logic's overload; passing `ui` here would make this function
    // call itself without end.
    std::optional<QString> path = configuredExportFile(store, &error);
    if (!path)
        showExportFileError(ui, error);
    return path;
}

std::optional<QStringList> openExportFile(Store& store, UiServices& ui)
{
    ExportFileError error;
    std::optional<QStringList> lines = openExportFile(store, &error);
    // Tests for a missing list, not an empty one: an empty list is returned without a message.
    if (!lines)
        showExportFileError(ui, error);
    return lines;
}

std::optional<QStringList> loadExportRecords(Store& store, UiServices& ui)
{
    ExportFileError error;
    std::optional<QStringList> records = loadExportRecords(store, &error);
    if (!records)
        showExportFileError(ui, error);
    return records;
}

std::optional<QList<ContractTypeRow>> loadContractTypeRows(Store& store, UiServices& ui,
                                                           const QString& type)
{
    Result<QList<ContractTypeRow>> rows = loadContractTypeRows(store, type);
    if (!rows) {
        ui.message(rows.failure().message, MessageButtons::Ok, MessageIcon::None);
        return std::nullopt;
    }
    // Moves the list out of the local result, which ends here, instead of copying the rows.
    return std::move(*rows);
}

void reportMalformedRecord(AppContext& context)
{
    context.ui().message(malformedRecordMessage(), MessageButtons::Ok, MessageIcon::None);
    // Runs only after message() has returned, so the setting is still unchanged while the message
    // is being shown.
    context.setExportConfigured(false);
}
