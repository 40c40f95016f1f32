#pragma once

#include "generation/ExportFile.h"
#include "store/StoreRows.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class AppContext;
class Store;
class UiServices;

// The messages that windows and commands show for what the generation logic reports: the logic
// returns why, these show it with the same texts, titles, buttons and icons wherever it happens.

// Shows the problem's message with its title, an OK button and the exclamation icon.
void showExportFileProblem(UiServices& ui, ExportFileProblem problem);
// The same for an error that may carry the store's own text.
void showExportFileError(UiServices& ui, const ExportFileError& error);

// configuredExportFile(), openExportFile() and loadExportRecords() of the logic, with the error
// shown as above before nullopt is returned.
std::optional<QString> configuredExportFile(Store& store, UiServices& ui);
std::optional<QStringList> openExportFile(Store& store, UiServices& ui);
std::optional<QStringList> loadExportRecords(Store& store, UiServices& ui);

// loadContractTypeRows() of the logic, with its message shown (OK button, no icon) before nullopt
// is returned.
std::optional<QList<ContractTypeRow>> loadContractTypeRows(Store& store, UiServices& ui,
                                                           const QString& type);

// Tells the user that a record line could not be split (malformedRecordMessage()) and turns off
// the filling of fields from records for the rest of the program's run, as a generation run that
// met such a line stops filling them.
void reportMalformedRecord(AppContext& context);
