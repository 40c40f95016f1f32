/*
 * Reads and writes the office profile, either through a store the caller has open or through a
 * short-lived connection to a store file. The row work is left to the OfficeProfileTable
 * functions, and a failure to open or read goes back to the caller, except in
 * recordIdentifierTemplate(), which turns it into nullopt.
 */
#include "store/UserInfo.h"

#include "store/OfficeProfileTable.h"
#include "store/Store.h"

Result<OfficeProfileRow> readOfficeProfile(Store& store)
{
    const Result<std::optional<OfficeProfileRow>> row = readOfficeProfileRow(store);
    if (!row)
        return row.failure();
    // A missing row is no failure: the blank profile stands in for it in memory only.
    return row->value_or(blankUserInfo());
}

Result<std::optional<OfficeProfileRow>> readOfficeProfileFromFile(const QString& path)
{
    Store store;
    if (Result<void> opened = store.open(path, Store::Access::ReadOnly); !opened)
        return opened.failure();
    return readOfficeProfileRow(store);
}

Result<void> writeOfficeProfileToFile(const QString& path, const OfficeProfileRow& row,
                                      const Store::BeforeChange& beforeChange)
{
    Store store;
    // Set before open(), so that the hook is in place ahead of the write.
    store.setBeforeChange(beforeChange);
    if (Result<void> opened = store.open(path); !opened)
        return opened;
    return writeOfficeProfileRow(store, row);
}

Result<void> replaceOfficeProfileInFile(const QString& path,
                                        const std::optional<OfficeProfileRow>& read,
                                        const OfficeProfileRow& row,
                                        const Store::BeforeChange& beforeChange)
{
    Store store;
    store.setBeforeChange(beforeChange);
    if (Result<void> opened = store.open(path); !opened)
        return opened;
    return replaceOfficeProfileRow(store, read, row);
}

std::optional<QString> recordIdentifierTemplate(Store& store)
{
    const Result<OfficeProfileRow> row = readOfficeProfile(store);
    if (!row)
        return std::nullopt;
    // A Null identifier gives empty text, but a store with no row gives the blank profile's single
    // space.
    return textOrEmpty(row->identifier);
}
