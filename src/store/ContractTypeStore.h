#pragma once

#include "store/Result.h"

#include <QString>
#include <QStringList>

class Store;

// Store operations on whole contract types: the names a new type's table cannot take, and the
// pieces of removing a type. Values travel as bound parameters and table names go through
// quoteIdentifier(), so any type name stays one name. None of them opens a transaction: a caller
// that runs several of them together holds one around them.

// Every name that a new table cannot take because the store already uses it: tables, views and
// indexes, the engine's own (sqlite_...) included, in the engine's order.
Result<QStringList> namesInUse(Store& store);

// Drops the table of contract type `type`.
Result<void> dropContractTypeTable(Store& store, const QString& type);

// Removes every saved contract of contract type `type`: its Contracts row and all ContractDetail
// rows kept under its name. Type and contract names compare without regard to letter case, as
// everywhere in the store. Saved contracts of other types are untouched.
Result<void> deleteSavedContractsOfType(Store& store, const QString& type);
