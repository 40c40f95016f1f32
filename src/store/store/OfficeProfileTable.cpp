#include "store/OfficeProfileTable.h"

#include "store/Store.h"
#include "store/StoreDialect.h"

#include <QSqlQuery>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

const QString columns = u"FName, FAdd1, FAdd2, FPhone, FPath, Identifier"_s;

QString table()
{
    return quoteIdentifier(userInfoTable);
}

QVariant toVariant(const NullableText& value)
{
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<QString>());
}

NullableText toNullableText(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    return value.toString();
}

// The values of a row in the order of `columns`.
QVariantList values(const OfficeProfileRow& row)
{
    return {toVariant(row.fname),  toVariant(row.fadd1), toVariant(row.fadd2),
            toVariant(row.fphone), toVariant(row.fpath), toVariant(row.identifier)};
}

QString insertStatement()
{
    return u"INSERT INTO %1 (%2) VALUES (?, ?, ?, ?, ?, ?)"_s.arg(table(), columns);
}

} // namespace

Result<std::optional<OfficeProfileRow>> readOfficeProfileRow(Store& store)
{
    Result<QSqlQuery> query = store.query(u"SELECT %1 FROM %2 ORDER BY %3 LIMIT 1"_s.arg(
        columns, table(), store.dialect().rowOrder()));
    if (!query)
        return query.failure();
    if (!query->next())
        return std::optional<OfficeProfileRow>();
    return std::optional(
        OfficeProfileRow{toNullableText(query->value(0)), toNullableText(query->value(1)),
                         toNullableText(query->value(2)), toNullableText(query->value(3)),
                         toNullableText(query->value(4)), toNullableText(query->value(5))});
}

Result<void> addBlankOfficeProfileRow(Store& store)
{
    if (const Result<QSqlQuery> added = store.query(insertStatement(), values(blankUserInfo()));
        !added)
        return added.failure();
    return success();
}

Result<void> writeOfficeProfileRow(Store& store, const OfficeProfileRow& row)
{
    StoreTransaction transaction(store);
    if (!transaction.begun())
        return transaction.begun();

    bool hasRow = false;
    {
        Result<QSqlQuery> count = store.query(u"SELECT count(*) FROM %1"_s.arg(table()));
        if (!count)
            return count.failure();
        if (!count->next())
            return store.failure(*count);
        hasRow = count->value(0).toLongLong() > 0;
    }

    const QString statement =
        hasRow ? u"UPDATE %1 SET FName = ?, FAdd1 = ?, FAdd2 = ?, FPhone = ?, FPath = ?, "
                 "Identifier = ? WHERE %2 = (SELECT min(%2) FROM %1)"_s.arg(
                     table(), store.dialect().rowOrder())
               : insertStatement();
    if (const Result<QSqlQuery> written = store.query(statement, values(row)); !written)
        return written.failure();
    return transaction.commit();
}
