#include "store/ContractTypeStore.h"

#include "store/Store.h"

#include <QSqlQuery>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

// Runs a statement whose rows are not needed.
Result<void> run(Store& store, const QString& statement, const QVariantList& values)
{
    const Result<QSqlQuery> ran = store.query(statement, values);
    if (!ran)
        return ran.failure();
    return success();
}

} // namespace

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
