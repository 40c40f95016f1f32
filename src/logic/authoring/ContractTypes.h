#pragma once

#include "store/Result.h"

#include <QString>
#include <QStringList>

#include <optional>

class Store;
class StoreDialect;

// Making and removing contract types. A contract type is one table of the store, named after the
// type; its saved contracts name it in Contracts.Ftype.

// The longest name a new contract type may have, in characters. Saved contracts record their type
// in a column of this width, so a longer name could never be saved.
inline constexpr int maxContractTypeNameLength = 50;

// Why `name` cannot be the name of a new contract type, as the message the user is shown, or
// nullopt when it can. The name is tested as it will be created, without white space at either
// end. `namesInUse` are the names the store already uses (namesInUse() of the store); a name
// that is one of them to the store's engine (StoreDialect::sameName(): in any letter case, among
// others) is refused, and so is one that begins "sqlite_", which the engine keeps for itself. A
// name longer than the engine keeps whole (a server: 63 bytes of UTF-8) is refused too. When a
// name has several faults, the first test that applies gives the message, in this order: blank,
// "&", ".", "!", "`", "[" or "]", "MSys" at the start (that case only), too long, too long for
// the engine, in use.
std::optional<QString> validateContractName(const QString& name, const QStringList& namesInUse,
                                            const StoreDialect& dialect);

// Inside a write transaction of the caller's: takes the store's names (lockNames()) until the
// transaction ends and checks `name` against the rules and the names in use, as
// validateContractName() does. The value is the refusal, or nullopt when the name is free for a
// new contract type to be made in the same transaction.
Result<std::optional<QString>> claimContractName(Store& store, const QString& name);

// Add New Contract: checks `name` with validateContractName() and creates the contract type (with
// its opening row) in one transaction that holds the store's names (lockNames()) from before the
// check, so that of two workstations adding names that differ only in letter case, one succeeds
// and the other is refused. The value is the message why the name was refused, nothing being
// made, or nullopt when the type was made; a Failure is a store that could not be read or
// written, or stayed busy.
Result<std::optional<QString>> addContractType(Store& store, const QString& name);

// Removes contract type `type`: its table, its saved contracts and their answers, all in one
// transaction, so that either everything goes or nothing changes. Fails, changing nothing, when
// `type` names no contract type of the store (a system table, for one).
Result<void> deleteContractType(Store& store, const QString& type);
