#pragma once

#include "store/Result.h"
#include "store/Store.h"
#include "store/StoreRows.h"

#include <QString>

#include <optional>

// The office profile (the Userinfo row) as the rest of the program reads it. Reading never
// writes: a store whose table holds no row yet (a new store, or one on read-only media) has the
// blank profile until the user-information dialog saves one.

// The first Userinfo row of the open store, or blankUserInfo() when the table holds none.
Result<OfficeProfileRow> readOfficeProfile(Store& store);

// The first Userinfo row of the store file at `path`, read on a connection of its own so that an
// open store is left alone; nullopt when the file's table holds no row.
Result<std::optional<OfficeProfileRow>> readOfficeProfileFromFile(const QString& path);

// Writes `row` as the office profile of the store file at `path`, on a connection of its own, so
// that the open store stays as it is whether or not the write succeeds. `beforeChange` runs as
// before any other change to a store (Store::setBeforeChange()).
Result<void> writeOfficeProfileToFile(const QString& path, const OfficeProfileRow& row,
                                      const Store::BeforeChange& beforeChange = {});

// Writes `row` into the store file at `path` as writeOfficeProfileToFile() does, provided the store
// still holds the profile as it was read (`read`, nullopt for no row): replaceOfficeProfileRow().
Result<void> replaceOfficeProfileInFile(const QString& path,
                                        const std::optional<OfficeProfileRow>& read,
                                        const OfficeProfileRow& row,
                                        const Store::BeforeChange& beforeChange = {});

// The profile's template that names a client record to the user ("<<F2>> <<F1>>"), Null read as
// empty; nullopt when the profile cannot be read. The template only labels records, so no reader
// stops for an unreadable one.
std::optional<QString> recordIdentifierTemplate(Store& store);
