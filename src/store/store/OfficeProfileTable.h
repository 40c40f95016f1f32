#pragma once

#include "store/OfficeProfileTable.h"
#include "store/Result.h"
#include "store/StoreRows.h"

#include <optional>

class Store;

// The office profile's table (Userinfo): one row, of which only the first is ever read or
// written. A failure carries the engine's text.

// The first Userinfo row, or nullopt when the table holds none.
Result<std::optional<OfficeProfileRow>> readOfficeProfileRow(Store& store);

// Adds the office-profile row of single spaces with Null FPath.
Result<void> addBlankOfficeProfileRow(Store& store);

// Writes the values into the first Userinfo row, or adds a row when there is none, in one
// transaction, which locks the table first.
Result<void> writeOfficeProfileRow(Store& store, const OfficeProfileRow& row);

// Writes the values as writeOfficeProfileRow() does, provided the store still holds the office
// profile as it was read: `read` is the first Userinfo row as it was then, nullopt when the table
// held none. Otherwise nothing is written and the failure is Failure::Kind::ChangedElsewhere:
// another workstation saved the profile since.
Result<void> replaceOfficeProfileRow(Store& store, const std::optional<OfficeProfileRow>& read,
                                     const OfficeProfileRow& row);
