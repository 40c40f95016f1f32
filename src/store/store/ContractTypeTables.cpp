#include "store/ContractTypeTables.h"

#include "store/ColumnValues.h"
#include "store/Store.h"
#include "store/StoreDialect.h"
#include "store/StoreWatcher.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

QStringList contractTypeColumnNames()
{
    QStringList names{u"Forder"_s, u"Fquests"_s};
    for (int i = 1; i <= maxAnswers; ++i)
        names << u"Fansw%1"_s.arg(i) << u"Ftext%1"_s.arg(i);
    names << u"Fend"_s;
    return names;
}

namespace {

// A row's number: a whole number within the range of int, as the engine stores it. Null, text, a
// fraction or a blob, which a store made by another program can hold, give unreadableForder.
int forderFromColumn(const QVariant& value)
{
    const int type = value.typeId();
    if (value.isNull() || (type != QMetaType::LongLong && type != QMetaType::Int))
        return unreadableForder;
    const qlonglong number = value.toLongLong();
    if (number <= std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return unreadableForder;
    return int(number);
}

} // namespace

Result<QStringList> namesInUse(Store& store)
{
    Result<QSqlQuery> query = store.query(store.dialect().namesInUseQuery());
    if (!query)
        return query.failure();
    QStringList names;
    while (query->next())
        names << query->value(0).toString();
    return names;
}

Result<void> lockNames(Store& store)
{
    const QString lock = store.dialect().namesLockStatement();
    return lock.isEmpty() ? success() : store.exec(lock);
}

std::optional<QString> nameLengthProblem(const StoreDialect& dialect, const QString& name)
{
    if (dialect.nameFits(name))
        return std::nullopt;
    return u"The name \"%1\" takes %2 bytes, but a server keeps at most %3 bytes of a contract "
           "type's name. The limit counts bytes of UTF-8, not letters: a letter outside English "
           "takes two to four bytes, so such a name holds fewer letters."_s.arg(name)
               .arg(name.toUtf8().size())
               .arg(dialect.nameLimitBytes().value_or(0));
}

Result<void> createContractType(Store& store, const QString& name)
{
    QList<ColumnRule> columns{{u"Forder"_s, ColumnRule::Type::Integer, 0, true, false},
                              {u"Fquests"_s, ColumnRule::Type::Memo}};
    for (int i = 1; i <= maxAnswers; ++i)
        columns << ColumnRule{u"Fansw%1"_s.arg(i), ColumnRule::Type::Text, 150}
                << ColumnRule{u"Ftext%1"_s.arg(i), ColumnRule::Type::Memo};
    columns << ColumnRule{u"Fend"_s, ColumnRule::Type::Memo};

    if (const std::optional<QString> tooLong = nameLengthProblem(store.dialect(), name))
        return store.failure(*tooLong);

    StoreTransaction transaction(store, TransactionMode::Write);
    if (!transaction.begun())
        return transaction.begun();
    if (Result<void> locked = lockNames(store); !locked)
        return locked;
    // Names compare without regard to case; a server would take "FEES" beside "Fees", or beside
    // an index "fees".
    const Result<QStringList> names = namesInUse(store);
    if (!names)
        return names.failure();
    const auto same = [&](const QString& used) { return store.dialect().sameName(used, name); };
    if (const auto used = std::find_if(names->cbegin(), names->cend(), same);
        used != names->cend()) {
        if (*used == name)
            return store.failure(u"The name \"%1\" is in use already."_s.arg(name));
        return store.failure(u"The name \"%1\" is in use already, as \"%2\" (letter case "
                             "aside)."_s.arg(name, *used));
    }
    for (const QString& statement :
         {store.dialect().createTable(name, columns),
          u"INSERT INTO %1 (Forder) VALUES (0)"_s.arg(quoteIdentifier(name))}) {
        if (Result<void> done = store.exec(statement); !done)
            return done;
    }
    if (Result<void> told = announceContractTypeChange(store, ContractTypeChange::List, name);
        !told)
        return told;
    return transaction.commit();
}

Result<void> lockContractType(Store& store, const QString& type)
{
    if (Result<void> locked = store.lockTable(type); !locked)
        return locked;
    // Under the lock, a type deleted at another workstation since the editor read it is said as
    // such, rather than by the engine's word for a missing table. A server tells names apart by
    // letter case, so there a type made again in other letters is another one: the editor's
    // statements, which name its type as read, would find no table.
    const Result<QStringList> tables = store.tableNames();
    if (!tables)
        return tables.failure();
    if (!tables->contains(type, store.isFile() ? Qt::CaseInsensitive : Qt::CaseSensitive)) {
        Failure gone = store.failure(
            u"The contract type \"%1\" was deleted at another workstation."_s.arg(type));
        gone.kind = Failure::Kind::MissingTable;
        return gone;
    }
    return announceContractTypeChange(store, ContractTypeChange::Rows, type);
}

Failure contractTypeChangedElsewhere(const Store& store, const QString& type)
{
    Failure changed = store.failure(
        u"The contract type \"%1\" was changed at another workstation since it was read."_s.arg(
            type));
    changed.kind = Failure::Kind::ChangedElsewhere;
    return changed;
}

Result<void> dropContractTypeTable(Store& store, const QString& type)
{
    // An edit of the type under way at another workstation finishes first; one that waits for
    // this lock then finds the type gone, and so does a second deletion.
    if (Result<void> locked = lockContractType(store, type); !locked)
        return locked;
    const Result<QString> table = store.storedTableName(type);
    if (!table)
        return table.failure();
    if (Result<void> dropped = store.exec(u"DROP TABLE %1"_s.arg(quoteIdentifier(*table)));
        !dropped)
        return dropped;
    return announceContractTypeChange(store, ContractTypeChange::List, *table);
}

namespace {

// The rows of `type` that `condition` (SQL over its columns, empty: every row) lets through, its
// `values` bound, ordered by Forder and read by one statement.
Result<QList<ContractTypeRow>> readContractTypeRows(Store& store, const QString& type,
                                                    const QString& condition,
                                                    const QVariantList& values)
{
    const Result<QString> table = store.storedTableName(type);
    if (!table)
        return table.failure();
    const QString where = condition.isEmpty() ? QString() : u" WHERE "_s + condition;
    Result<QSqlQuery> query = store.query(u"SELECT %1 FROM %2%3 ORDER BY Forder"_s.arg(
                                              contractTypeColumnNames().join(u", "_s),
                                              quoteIdentifier(*table), where),
                                          values);
    if (!query)
        return query.failure();
    return contractTypeRowsFrom(store, *query);
}

} // namespace

Result<QList<ContractTypeRow>> contractTypeRowsFrom(Store& store, QSqlQuery& query)
{
    QList<ContractTypeRow> rows;
    while (query.next()) {
        ContractTypeRow row;
        row.forder = forderFromColumn(query.value(0));
        row.fquests = toNullableText(query.value(1));
        for (int i = 0; i < maxAnswers; ++i) {
            row.fansw[i] = toNullableText(query.value(2 + 2 * i));
            row.ftext[i] = toNullableText(query.value(3 + 2 * i));
        }
        row.fend = toNullableText(query.value(2 + 2 * maxAnswers));
        rows << row;
    }
    // A row that cannot be fetched (the store locked or damaged meanwhile) ends the read.
    if (query.lastError().isValid())
        return store.failure(query);
    return rows;
}

Result<QList<ContractTypeRow>> contractTypeRows(Store& store, const QString& type)
{
    return readContractTypeRows(store, type, {}, {});
}

Result<QList<ContractTypeRow>> contractTypeRowsContaining(Store& store, const QString& type,
                                                          const QString& text, bool caseSensitive)
{
    if (text.isEmpty())
        return contractTypeRows(store, type);
    QStringList conditions;
    QVariantList values;
    const QString value = store.dialect().containedTextValue(text, caseSensitive);
    for (const QString& column : contractTypeColumnNames().mid(1)) {
        conditions << store.dialect().containsTextCondition(column, caseSensitive);
        values << value;
    }
    return readContractTypeRows(store, type, conditions.join(u" OR "_s), values);
}

Result<void> writeContractTypeRow(Store& store, const QString& type, const ContractTypeRow& row)
{
    const QStringList columns = contractTypeColumnNames();
    QVariantList values{row.forder, toVariant(row.fquests)};
    for (int i = 0; i < maxAnswers; ++i)
        values << toVariant(row.fansw[i]) << toVariant(row.ftext[i]);
    values << toVariant(row.fend);
    const Result<QString> table = store.storedTableName(type);
    if (!table)
        return table.failure();
    QStringList updates;
    for (const QString& column : columns.mid(1))
        updates << u"%1 = excluded.%1"_s.arg(column);
    return store.exec(
        u"INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (Forder) DO UPDATE SET %4"_s.arg(
            quoteIdentifier(*table), columns.join(u", "_s),
            QStringList(columns.size(), u"?"_s).join(u", "_s), updates.join(u", "_s)),
        values);
}

Result<QList<BodyRow>> bodyRowsAt(Store& store, const QString& type, qint64 first, int count)
{
    Result<QSqlQuery> query =
        store.query(u"SELECT Forder, Fquests, Fend FROM %1 ORDER BY Forder LIMIT ? OFFSET ?"_s.arg(
                        quoteIdentifier(type)),
                    {count, qMax<qint64>(0, first)});
    if (!query)
        return query.failure();
    QList<BodyRow> rows;
    while (query->next()) {
        rows.append({forderFromColumn(query->value(0)), toNullableText(query->value(1)),
                     toNullableText(query->value(2))});
    }
    if (query->lastError().isValid())
        return store.failure(*query);
    return rows;
}

Result<void> writeBodyText(Store& store, const QString& type, int forder, const QString& text)
{
    return store.exec(u"UPDATE %1 SET Fend = ? WHERE Forder = ?"_s.arg(quoteIdentifier(type)),
                      {text, forder});
}
