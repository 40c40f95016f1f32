#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class Store;
class UiServices;

// Why a new store file could not be made, with the message the user is shown.
struct CreateDatabaseFailure {
    enum class Reason { AlreadyExists, Wildcards, InvalidPath, InvalidFilename, Other };
    Reason reason;
    QString message;
};

// Creates a new store file at `path` holding the three system tables and no rows. Returns the
// failure, or nothing on success; an existing file is never touched, and a file begun but not
// finished is removed.
std::optional<CreateDatabaseFailure> tryCreateDatabase(const QString& path);

// tryCreateDatabase() that shows the failure's message (OK, no icon, application title) and
// returns false, or returns true.
bool createDatabase(const QString& path, UiServices& ui);

// True when `path` names a database file that holds the tables Userinfo, Contracts and
// ContractDetail (in any letter case). Never fails: every error means false, and the file is
// only read.
bool isValidDatabase(const QString& path);

// The contract types of an open store: every table but the system tables, the engine's own
// tables and those whose names begin "MSys" (with that case), sorted without regard to case.
QStringList listContractTypes(Store& store);
