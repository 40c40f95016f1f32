/*
 * Reads the first Userinfo row, either adding a blank one when it is missing, from another file,
 * or for its identifier alone.
 */
#include "store/UserInfo.h"

#include "store/Store.h"

Result<UserInfoRow> ensureUserInfo(Store& store)
{
    Result<std::optional<UserInfoRow>> row = store.userInfo();
    if (!row)
        return row.failure();
    // The read itself succeeded here; an empty inner optional means the table has no row.
    if (!*row) {
        if (Result<void> added = store.addBlankUserInfo(); !added)
            return added.failure();
        row = store.userInfo();
        if (!row)
            return row.failure();
        if (!*row)
            return store.failure(
                QStringLiteral("The office profile was added but cannot be read."));
    }
    return **row;
}

Result<std::optional<UserInfoRow>> readUserInfoFromFile(const QString& path)
{
    Store store;
    if (Result<void> opened = store.open(path, Store::Access::ReadOnly); !opened)
        return opened.failure();
    // The row holds plain text values, so it outlives the local store.
    return store.userInfo();
}

std::optional<QString> recordIdentifierTemplate(Store& store)
{
    const Result<std::optional<UserInfoRow>> row = store.userInfo();
    if (!row || !*row)
        return std::nullopt;
    return textOrEmpty((*row)->identifier);
}
