#pragma once

#include "authoring/ContractCheck.h"
#include "store/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

class Store;

// A contract type with one of each fault the contract check knows, and an export file whose
// records it is checked against.

// Where each fault of the faulty type lies, in the order in which the check reports it.
struct ExpectedFinding {
    FindingKind kind;
    QString place; // as placeText() names it
};

// The records of the export file: three records, the second one field shorter than the others.
QStringList faultyTypeExportRecords();

// Writes contract type `type` with one of each fault into `store`.
Result<void> createFaultyContractType(Store& store, const QString& type);

// The findings of that type: with the export file, the two that need it as well.
QList<ExpectedFinding> faultyTypeFindings(bool withExportFile);
