#pragma once

#include "store/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class Store;

// Creates a new store file at `path` holding the three system tables and no rows. An existing
// file is never touched. The store is built under a temporary name in the same folder and renamed
// to `path` once complete, so `path` never names a half-built store. The failure's message is
// the one the user is shown: that the file exists, that the name holds wildcards, that the name
// or the folder is not usable, or the engine's or system's reason.
Result<void> createStoreFile(const QString& path);

// Creates a new store at `location`: a store file as createStoreFile() does, or the schema in an
// empty database on a PostgreSQL server. A database that already holds tables is refused.
Result<void> createStore(const QString& location);

// What a store is checked for: to be opened as the store of a run, or to replace the store as
// a backup copy (then it must be a file, and the check reads every index as well as every page).
enum class StoreFilePurpose { OpenStore, ReplaceStore };

// The one check of a store before it is used: succeeds when `location` names an undamaged
// database file, or a database on a server, that holds the tables Userinfo, Contracts and
// ContractDetail (in any letter case). A copy that is to replace a store must also have the
// columns of systemTableColumns() in those tables and every column of contractTypeColumnNames()
// in each contract type's table; the failure names each table and the columns it lacks. The
// store is only read; a file's every page is read. A
// damaged file fails as Failure::Kind::DamagedStore, naming the file; a file that another program
// holds locked fails as Failure::Kind::StoreBusy: it may be a good store, which cannot be told
// now. The failure's message says what is wrong.
Result<void> validateStore(const QString& location, StoreFilePurpose purpose);

// The three system tables, each with the columns the program's statements name, in the order it
// copies them.
const QList<std::pair<QString, QStringList>>& systemTableColumns();

// validateStore() for opening `path` as the store of a run.
Result<void> checkStore(const QString& path);

// checkStore() as a yes or no: every failure, a busy store's included, means false.
bool isValidStore(const QString& path);

// The contract types of an open store: every table but the system tables, the engine's own
// tables and those whose names begin "MSys" (with that case), sorted without regard to case.
Result<QStringList> listContractTypes(Store& store);

// The contract type `name` as the store spells it, letter case aside; nullopt when the store has
// no such type. Two tables of that name in different letter case fail, naming both
// (Store::storedTableName()): which one is meant cannot be told.
Result<std::optional<QString>> findContractType(Store& store, const QString& name);
