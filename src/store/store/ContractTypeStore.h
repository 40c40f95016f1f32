#pragma once

#include "store/Result.h"

#include <QString>
#include <QStringList>

class Store;

// Removing a contract type takes its saved contracts with it; this removes them. Values travel as
// bound parameters and table names go through quoteIdentifier(). It opens no transaction: the
// caller holds one around it and the dropping of the type's table (ContractTypeTables.h).

// Removes every saved contract of contract type `type`: its Contracts row and all ContractDetail
// rows kept under its name. Type and contract names compare without regard to letter case, as
// everywhere in the store. Saved contracts of other types are untouched.
Result<void> deleteSavedContractsOfType(Store& store, const QString& type);
