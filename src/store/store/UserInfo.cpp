#include "store/UserInfo.h"

#include "store/OfficeProfileTable.h"
#include "store/Store.h"

Result<UserInfoRow> readOfficeProfile(Store& store)
{
    const Result<std::optional<UserInfoRow>> row = readOfficeProfileRow(store);
    if (!row)
        return row.failure();
    return row->value_or(blankUserInfo());
}

Result<std::optional<UserInfoRow>> readUserInfoFromFile(const QString& path)
{
    Store store;
    if (Result<void> opened = store.open(path, Store::Access::ReadOnly); !opened)
        return opened.failure();
    return readOfficeProfileRow(store);
}

Result<void> writeUserInfoToFile(const QString& path, const UserInfoRow& row,
                                 const Store::BeforeChange& beforeChange)
{
    Store store;
    store.setBeforeChange(beforeChange);
    if (Result<void> opened = store.open(path); !opened)
        return opened;
    return writeOfficeProfileRow(store, row);
}

std::optional<QString> recordIdentifierTemplate(Store& store)
{
    const Result<UserInfoRow> row = readOfficeProfile(store);
    if (!row)
        return std::nullopt;
    return textOrEmpty(row->identifier);
}
