/*
 * Gives the saved-contract tests a view of the stored rows that does not pass through the
 * functions under test, and a quick way to create contract types with predictable questions. The
 * readers run plain SQL on the store's own connection.
 */
#pragma once

#include "RawStoreAccess.h"
#include "store/ContractTypeTables.h"
#include "store/Store.h"
#include "store/StoreDialect.h"

#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <tuple>

// Rows of the saved-contract tables as the tests compare them, read straight from the store.

using ContractsRow = std::pair<QString, QString>;            // Fname, Ftype
using DetailRow = std::tuple<QString, qlonglong, qlonglong>; // ContractName, Question, Response

inline QList<ContractsRow> contractsRows(Store& store)
{
    QList<ContractsRow> rows;
    QSqlQuery query(RawStoreAccess::database(store));
    // The dialect supplies the row order, so comparisons with a fixed list hold on each kind of
    // store. A failed query yields no rows and looks like an empty table here.
    query.exec(QStringLiteral("SELECT Fname, Ftype FROM \"Contracts\" ORDER BY ") +
               store.dialect().rowOrder());
    while (query.next())
        rows.append({query.value(0).toString(), query.value(1).toString()});
    return rows;
}

inline QList<DetailRow> detailRows(Store& store)
{
    QList<DetailRow> rows;
    QSqlQuery query(RawStoreAccess::database(store));
    query.exec(QStringLiteral(
                   "SELECT ContractName, Question, Response FROM \"ContractDetail\" ORDER BY ") +
               store.dialect().rowOrder());
    while (query.next())
        rows.append(
            {query.value(0).toString(), query.value(1).toLongLong(), query.value(2).toLongLong()});
    return rows;
}

// Creates contract type `type` with `questions` question rows after its opening row.
inline bool addContractType(Store& store, const QString& type, int questions)
{
    // Stops at the first failure and undoes nothing, so a false result can leave a type with only
    // some of its questions.
    if (!createContractType(store, type))
        return false;
    for (int q = 1; q <= questions; ++q) {
        ContractTypeRow row;
        row.forder = q;
        row.fquests = QStringLiteral("Question %1").arg(q);
        row.fansw[0] = QStringLiteral("Yes");
        row.fansw[1] = QStringLiteral("No");
        row.fansw[2] = QStringLiteral("Maybe");
        // Question 2 gets the texts "Q2 answer 1." to "Q2 answer 3.".
        for (int a = 0; a < 3; ++a)
            row.ftext[a] = QStringLiteral("Q%1 answer %2.").arg(q).arg(a + 1);
        row.fend = QStringLiteral("After question %1.").arg(q);
        if (!writeContractTypeRow(store, type, row))
            return false;
    }
    return true;
}
