#pragma once

#include "store/Result.h"
#include "store/StoreRows.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Store;
class StoreDialect;
class QSqlQuery;

// The statements on the tables of the contract types as wholes: listing the names a new table
// cannot take, creating and dropping a type's table, and reading and writing its rows. Values
// travel as bound parameters and table names go through quoteIdentifier(), so any type name stays
// one name. Only createContractType() opens a transaction of its own; a caller that runs several
// of the others together holds one around them.

// The columns of a contract type's table, as the statements name them: Forder, Fquests, then
// each answer's caption and text (Fansw1, Ftext1, ...), and Fend.
QStringList contractTypeColumnNames();

// The rows that `query` reads, its columns those of contractTypeColumnNames() in that order.
Result<QList<ContractTypeRow>> contractTypeRowsFrom(Store& store, QSqlQuery& query);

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

// Locks contract type `type` until the transaction that the caller holds ends: every edit of a
// type's rows calls it first, before it reads anything, so that two workstations editing the same
// type take turns and each reads what the other has committed. On a store file the transaction's
// write lock does this already. A lock held elsewhere longer than the busy wait fails as
// StoreBusy. Since every edit takes it, it also tells the other connections of the edit once the
// transaction commits (announceContractTypeChange()); an edit rolled back tells nothing.
// A type that is no longer there (deleted at another workstation; on a server, also one made
// again in other letter case) fails as MissingTable, saying so.
Result<void> lockContractType(Store& store, const QString& type);

// The failure of a save that found contract type `type` no longer as its editor read it: another
// workstation has changed it since (Failure::Kind::ChangedElsewhere).
Failure contractTypeChangedElsewhere(const Store& store, const QString& type);

// Drops the table of contract type `type`, holding the type's lock (as lockContractType()) so that
// an edit of it under way elsewhere finishes first, and tells the other connections once the
// transaction commits. Creating a type tells them too.
Result<void> dropContractTypeTable(Store& store, const QString& type);

// All rows of a contract-type table ordered by Forder, read by one statement, so that they are
// one consistent reading of the type even while another workstation edits it.
Result<QList<ContractTypeRow>> contractTypeRows(Store& store, const QString& type);

// The rows of `type` of which some text column contains `text` (every row when it is empty), in
// the same way: exactly, or with `caseSensitive` false ignoring the case of A to Z, which is then
// the only kind of letter `text` may hold. The engine picks the rows, so a search of a large store
// reads only those that can hold a hit.
Result<QList<ContractTypeRow>> contractTypeRowsContaining(Store& store, const QString& type,
                                                          const QString& text, bool caseSensitive);

// Writes a row of a contract-type table, replacing the row of the same Forder.
Result<void> writeContractTypeRow(Store& store, const QString& type, const ContractTypeRow& row);

// One row of a contract type as the body text editor reads it: where it stands, its question and
// its body text (Fend). Together they tell the row apart from any other the type holds.
struct BodyRow {
    int forder = 0;
    NullableText question;
    NullableText body;

    friend bool operator==(const BodyRow&, const BodyRow&) = default;
};

// `count` rows of `type` from row position `first` on (positions counted from 0 in Forder
// order), read by one statement; fewer when the table ends before.
Result<QList<BodyRow>> bodyRowsAt(Store& store, const QString& type, qint64 first, int count);

// Writes `text` as the Fend of row `forder` of `type`.
Result<void> writeBodyText(Store& store, const QString& type, int forder, const QString& text);
