#pragma once

#include "RawStoreAccess.h"
#include "saved/SavedContracts.h"
#include "store/ContractTypeTables.h"
#include "store/Store.h"
#include "store/StoreDialect.h"
#include "store/StoreFile.h"

#include <QList>
#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

// Everything a change to the contract types may touch, read straight from the store, so that a
// test can tell that a failed change left the store exactly as it was.
struct StoreSnapshot {
    QMap<QString, QList<ContractTypeRow>> types; // every contract type with its rows
    QStringList contracts;                       // "Fname|Ftype" of every Contracts row
    QStringList details; // "ContractName|Question|Response" of every ContractDetail row

    friend bool operator==(const StoreSnapshot&, const StoreSnapshot&) = default;
};

inline QStringList rowsOf(Store& store, const QString& statement)
{
    QStringList rows;
    QSqlQuery query(RawStoreAccess::database(store));
    query.setForwardOnly(true);
    if (!query.exec(statement))
        return {QStringLiteral("unreadable: ") + statement};
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < query.record().count(); ++i)
            values << query.value(i).toString();
        rows << values.join(u'|');
    }
    return rows;
}

// The rows of contract type `type`; when they cannot be read, one row saying why, which compares
// equal to no table's rows.
inline QList<ContractTypeRow> readableRows(Store& store, const QString& type)
{
    const Result<QList<ContractTypeRow>> rows = contractTypeRows(store, type);
    if (rows)
        return *rows;
    ContractTypeRow unreadable;
    unreadable.forder = unreadableForder;
    unreadable.fquests = QStringLiteral("unreadable: ") + rows.failure().message;
    return {unreadable};
}

inline StoreSnapshot snapshot(Store& store)
{
    StoreSnapshot taken;
    const Result<QStringList> types = listContractTypes(store);
    for (const QString& type : types.valueOr({QStringLiteral("unreadable")}))
        taken.types.insert(type, readableRows(store, type));
    taken.contracts =
        rowsOf(store, QStringLiteral("SELECT Fname, Ftype FROM \"Contracts\" ORDER BY ") +
                          store.dialect().rowOrder());
    taken.details = rowsOf(store, QStringLiteral("SELECT ContractName, Question, Response FROM "
                                                 "\"ContractDetail\" ORDER BY ") +
                                      store.dialect().rowOrder());
    return taken;
}

// Saves a contract of `type` under `name` with the answers 1, 2, 3.
inline Result<void> saveContractOfType(Store& store, const QString& name, const QString& type)
{
    return writeSavedContract(store, SavedContract{name, type, {1, 2, 3}});
}
