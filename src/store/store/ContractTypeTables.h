#pragma once

#include "store/Result.h"
#include "store/StoreRows.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Store;
class StoreDialect;

// The statements on the tables of the contract types as wholes: listing the names a new table
// cannot take, creating and dropping a type's table, and reading and writing its rows. Values
// travel as bound parameters and table names go through quoteIdentifier(), so any type name stays
// one name. Only createContractType() opens a transaction of its own; a caller that runs several
// of the others together holds one around them.

// Every name that a new table cannot take because the store already uses it: tables, views and
// indexes, the engine's own (sqlite_...) included, in the engine's order.
Result<QStringList> namesInUse(Store& store);

// Makes the store's open transaction the one that may create tables until it ends, so that
// checking a new name against namesInUse() and creating the table are one step: another
// workstation creating a name meanwhile, in any letter case, waits for it (at most the busy wait,
// then fails as busy) and then finds the name taken. The transaction begins as
// TransactionMode::Write and takes this lock before it reads the names.
Result<void> lockNames(Store& store);

// Why the store's engine cannot keep `name` whole as a table's name (a server keeps 63 bytes of
// UTF-8), as the message the user is shown; nullopt when it can.
std::optional<QString> nameLengthProblem(const StoreDialect& dialect, const QString& name);

// Creates the table of a new contract type with its opening row (Forder 0, all else Null), in a
// transaction that holds lockNames() from before the check to the end. A name in use already
// (StoreDialect::sameName(): letter case aside, or equal to the engine's NOCASE) is refused, and
// so is one the engine would cut short (nameLengthProblem()). Nothing is left behind when it
// fails.
Result<void> createContractType(Store& store, const QString& name);

// Drops the table of contract type `type`.
Result<void> dropContractTypeTable(Store& store, const QString& type);

// All rows of a contract-type table ordered by Forder, read by one statement, so that they are
// one consistent reading of the type even while another workstation edits it.
Result<QList<ContractTypeRow>> contractTypeRows(Store& store, const QString& type);

// Writes a row of a contract-type table, replacing the row of the same Forder.
Result<void> writeContractTypeRow(Store& store, const QString& type, const ContractTypeRow& row);

// The Fend of `count` rows of `type` from row position `first` on (positions counted from 0 in
// Forder order); Null reads as empty. Fewer when the table ends before.
Result<QStringList> bodyTextsAt(Store& store, const QString& type, qint64 first, int count);

// The Forder of `count` rows of `type` from row position `first` on, as bodyTextsAt() counts.
Result<QList<int>> rowNumbersAt(Store& store, const QString& type, qint64 first, int count);

// Writes `text` as the Fend of row `forder` of `type`.
Result<void> writeBodyText(Store& store, const QString& type, int forder, const QString& text);
