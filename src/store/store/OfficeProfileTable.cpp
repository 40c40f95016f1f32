/*
 * Reads and writes the office profile's single row with statements that share one column list.
 * Both public writers end in writeRow(), which begins a transaction, locks the table, reads the
 * first row again and then updates it or inserts one. The optional `read` they hand over decides
 * whether that second reading is compared with an earlier one.
 */
#include "store/OfficeProfileTable.h"

#include "store/Store.h"
#include "store/StoreDialect.h"

#include <QSqlQuery>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

// The order here binds the positions in readOfficeProfileRow(), the list in values() and the six
// placeholders of insertStatement(). The UPDATE in writeRow() spells out the same order itself, so
// a new column has to be added in each place.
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
    // Tested before the conversion, because toString() turns Null into an empty string and the
    // difference would be lost.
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

namespace {

// Writes the row in a transaction of its own that locks the table, so that two workstations
// saving at once take turns; with `read`, only while the first row is still as read.
Result<void> writeRow(Store& store, const std::optional<std::optional<OfficeProfileRow>>& read,
                      const OfficeProfileRow& row)
{
    StoreTransaction transaction(store);
    if (!transaction.begun())
        return transaction.begun();
    if (Result<void> locked = store.lockTable(userInfoTable); !locked)
        return locked;

    // Read only once the lock is held, so that the comparison and the choice of statement below
    // still hold when the row is written.
    const Result<std::optional<OfficeProfileRow>> stored = readOfficeProfileRow(store);
    if (!stored)
        return stored.failure();
    // The outer optional says whether to compare at all, the inner one whether a row existed. If
    // the table was empty when read and a row has been added since, nullopt meets a value and the
    // write stops here.
    if (read && *stored != *read) {
        Failure changed = store.failure(
            u"The office profile was changed at another workstation since it was read."_s);
        changed.kind = Failure::Kind::ChangedElsewhere;
        return changed;
    }

    // min() picks the same row that ORDER BY with LIMIT 1 reads. Both statements take the same six
    // values in the same order.
    const QString statement =
        stored->has_value()
            ? u"UPDATE %1 SET FName = ?, FAdd1 = ?, FAdd2 = ?, FPhone = ?, FPath = ?, "
              "Identifier = ? WHERE %2 = (SELECT min(%2) FROM %1)"_s.arg(table(),
                                                                         store.dialect().rowOrder())
            : insertStatement();
    if (const Result<QSqlQuery> written = store.query(statement, values(row)); !written)
        return written.failure();
    return transaction.commit();
}

} // namespace

Result<void> writeOfficeProfileRow(Store& store, const OfficeProfileRow& row)
{
    return writeRow(store, std::nullopt, row);
}

Result<void> replaceOfficeProfileRow(Store& store, const std::optional<OfficeProfileRow>& read,
                                     const OfficeProfileRow& row)
{
    // The outer optional is filled even when `read` is nullopt, so the check still runs and
    // requires an empty table.
    return writeRow(store, std::optional<std::optional<OfficeProfileRow>>(std::in_place, read),
                    row);
}
