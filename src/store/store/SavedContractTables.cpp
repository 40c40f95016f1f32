/*
 * Keeps a saved contract as one row with its name and type plus one detail row per chosen answer.
 * Names are compared without regard to case throughout. Writing and deleting touch both tables
 * inside one transaction, so that a contract and its answers change together. Loading reads the
 * contract row first and then rebuilds the answer list from the order of the detail rows.
 */
#include "store/SavedContractTables.h"

#include "store/Store.h"
#include "store/StoreDialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

QString contracts()
{
    return quoteIdentifier(contractsTable);
}

QString details()
{
    return quoteIdentifier(contractDetailTable);
}

// A stored answer number, or nullopt when the column holds no whole number of 16 bits.
std::optional<qint16> responseFromColumn(const QVariant& value)
{
    // The stored type is checked first because toLongLong() would also accept text such as "3" or
    // a fraction.
    const int type = value.typeId();
    if (value.isNull() || (type != QMetaType::LongLong && type != QMetaType::Int))
        return std::nullopt;
    const qlonglong number = value.toLongLong();
    // Checked before narrowing: 32768 is refused here, where the cast to 16 bits would turn it
    // into -32768.
    if (number < std::numeric_limits<qint16>::min() || number > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return qint16(number);
}

// Runs a statement whose rows are not needed.
Result<void> change(Store& store, const QString& statement, const QVariantList& values)
{
    const Result<QSqlQuery> ran = store.query(statement, values);
    if (!ran)
        return ran.failure();
    return success();
}

Result<void> removeDetails(Store& store, const QString& name)
{
    return change(store, u"DELETE FROM %1 WHERE ContractName = ? COLLATE NOCASE"_s.arg(details()),
                  {name});
}

// Removes the rows of a saved contract; the caller holds the transaction.
Result<void> removeRows(Store& store, const QString& name)
{
    if (Result<void> removed = change(
            store, u"DELETE FROM %1 WHERE Fname = ? COLLATE NOCASE"_s.arg(contracts()), {name});
        !removed)
        return removed;
    return removeDetails(store, name);
}

} // namespace

Result<QStringList> savedContractNames(Store& store)
{
    Result<QSqlQuery> query =
        store.query(u"SELECT Fname FROM %1 ORDER BY Fname COLLATE NOCASE, %2"_s.arg(
            contracts(), store.dialect().rowOrder()));
    if (!query)
        return query.failure();
    QStringList names;
    while (query->next())
        names << query->value(0).toString();
    // next() returns false both after the last row and when fetching fails. Without this check, a
    // list cut short by an error would pass for a complete one.
    if (query->lastError().isValid())
        return store.failure(*query);
    return names;
}

Result<bool> savedContractExists(Store& store, const QString& name)
{
    Result<QSqlQuery> query = store.query(
        u"SELECT count(*) FROM %1 WHERE Fname = ? COLLATE NOCASE"_s.arg(contracts()), {name});
    if (!query)
        return query.failure();
    // count(*) yields a row even for an empty table, so finding none is a failure and not the
    // answer "no".
    if (!query->next())
        return store.failure(*query);
    return query->value(0).toLongLong() > 0;
}

Result<std::optional<SavedContract>> loadSavedContract(Store& store, const QString& name)
{
    Result<QSqlQuery> head = store.query(
        u"SELECT Fname, Ftype FROM %1 WHERE Fname = ? COLLATE NOCASE"_s.arg(contracts()), {name});
    if (!head)
        return head.failure();
    if (!head->next()) {
        if (head->lastError().isValid())
            return store.failure(*head);
        return std::optional<SavedContract>();
    }
    // The name is taken as stored, not as asked for: a search for "lease" may return "Lease".
    SavedContract contract{head->value(0).toString(), head->value(1).toString(), {}};
    head->finish();

    // Question only sorts the rows and is not read back, so an answer's place in the list is its
    // rank: rows numbered 0, 1 and 3 become entries 0, 1 and 2.
    Result<QSqlQuery> rows =
        store.query(u"SELECT Response FROM %1 WHERE ContractName = ? COLLATE "
                    "NOCASE ORDER BY Question, %2"_s.arg(details(), store.dialect().rowOrder()),
                    {name});
    if (!rows)
        return rows.failure();
    while (rows->next()) {
        const std::optional<qint16> response = responseFromColumn(rows->value(0));
        if (!response) {
            // One unreadable answer fails the whole load, since skipping it would shift the later
            // answers onto the wrong questions. The number shown counts from 1: after two good
            // answers, the message names answer 3.
            return store.failure(
                u"The saved contract \"%1\" is damaged: its answer %2 is not an answer number."_s
                    .arg(contract.name, QString::number(contract.chosenAnswers.size() + 1)));
        }
        contract.chosenAnswers << *response;
    }
    if (rows->lastError().isValid())
        return store.failure(*rows);
    return std::optional(contract);
}

Result<void> writeSavedContract(Store& store, const SavedContract& contract, SavedContractWrite how)
{
    StoreTransaction transaction(store);
    if (!transaction.begun())
        return transaction.begun();
    // The old rows go before the insert, which would otherwise meet the existing name. As the
    // match ignores case, the contract also takes on the new spelling of its name.
    if (how == SavedContractWrite::Replace) {
        if (Result<void> removed = removeRows(store, contract.name); !removed)
            return removed;
    }
    // A new name goes in first: when another workstation has just saved under it, the key
    // refuses it here and nothing else is touched.
    if (Result<void> written =
            change(store, u"INSERT INTO %1 (Fname, Ftype) VALUES (?, ?)"_s.arg(contracts()),
                   {contract.name, contract.type});
        !written)
        return written;
    // Detail rows left under the name without their contract row are not this contract's.
    if (how == SavedContractWrite::New) {
        if (Result<void> removed = removeDetails(store, contract.name); !removed)
            return removed;
    }

    // The detail rows in the order of the response list.
    const QString insert =
        u"INSERT INTO %1 (ContractName, Question, Response) VALUES (?, ?, ?)"_s.arg(details());
    // Question is the zero-based position that loadSavedContract() sorts by. A contract without
    // answers writes no detail rows and loads with an empty list.
    for (qsizetype i = 0; i < contract.chosenAnswers.size(); ++i) {
        if (Result<void> written = change(
                store, insert, {contract.name, qlonglong(i), int(contract.chosenAnswers.at(i))});
            !written)
            return written;
    }
    // Reached only when every insert has succeeded; the returns above leave the transaction
    // uncommitted.
    return transaction.commit();
}

Result<void> deleteSavedContract(Store& store, const QString& name)
{
    StoreTransaction transaction(store);
    if (!transaction.begun())
        return transaction.begun();
    // A DELETE that matches nothing is no error to the engine, so a name that is already gone does
    // not by itself stop the deletion.
    if (Result<void> removed = removeRows(store, name); !removed)
        return removed;
    return transaction.commit();
}
