#include "store/ContractTypeStore.h"

#include "store/Store.h"
#include "store/StoreDialect.h"

#include <QSqlQuery>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

// Prepares and runs `statement` with `values` bound in order.
Result<void> run(Store& store, const QString& statement, const QVariantList& values = {})
{
    QSqlQuery query(store.database());
    return store.run(query, statement, values);
}

} // namespace

Result<QStringList> namesInUse(Store& store)
{
    QSqlQuery query(store.database());
    query.setForwardOnly(true);
    if (!query.exec(store.dialect().namesInUseQuery()))
        return store.failure(query);
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}

Result<void> dropContractTypeTable(Store& store, const QString& type)
{
    const Result<QString> table = store.storedTableName(type);
    if (!table)
        return table.failure();
    return run(store, u"DROP TABLE %1"_s.arg(quoteIdentifier(*table)));
}

Result<void> deleteSavedContractsOfType(Store& store, const QString& type)
{
    // The detail rows first, while the Contracts rows still say which names belong to the type.
    // Both columns compare without regard to case by their own collation.
    const QString contracts = quoteIdentifier(contractsTable);
    if (Result<void> details = run(
            store,
            u"DELETE FROM %1 WHERE ContractName IN (SELECT Fname FROM %2 WHERE Ftype = ?)"_s.arg(
                quoteIdentifier(contractDetailTable), contracts),
            {type});
        !details)
        return details;
    return run(store, u"DELETE FROM %1 WHERE Ftype = ?"_s.arg(contracts), {type});
}
