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
// transaction.
Result<void> writeOfficeProfileRow(Store& store, const OfficeProfileRow& row);
