#pragma once

#include "store/Result.h"
#include "store/StoreRows.h"

#include <QString>

#include <optional>

class Store;

// The office profile (the Userinfo row) as the rest of the program reads it.

// The first Userinfo row of the open store, after adding the row of single spaces when the table
// has none.
Result<UserInfoRow> ensureUserInfo(Store& store);

// The first Userinfo row of the store file at `path`, read on a connection of its own so that an
// open store is left alone; nullopt when the file's table holds no row.
Result<std::optional<UserInfoRow>> readUserInfoFromFile(const QString& path);

// The profile's template that names a client record to the user ("<<F2>> <<F1>>"), Null read as
// empty; nullopt when the store holds no profile. A profile that cannot be read counts as none:
// the template only labels records, so no reader stops for it.
std::optional<QString> recordIdentifierTemplate(Store& store);
