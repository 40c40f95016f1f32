#include "store/StoreCopy.h"

#include "store/ContractTypeTables.h"
#include "store/Store.h"
#include "store/StoreDialect.h"
#include "store/StoreFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Copies every row of a system table, in the order it was written, column values as they are.
Result<void> copyRows(Store& source, Store& target, const QString& table,
                      const QStringList& columns)
{
    Result<QSqlQuery> read = source.query(u"SELECT %1 FROM %2 ORDER BY %3"_s.arg(
        columns.join(u", "_s), quoteIdentifier(table), source.dialect().rowOrder()));
    if (!read)
        return read.failure();
    Result<QSqlQuery> write = target.prepare(u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(
        quoteIdentifier(table), columns.join(u", "_s),
        QStringList(columns.size(), u"?"_s).join(u", "_s)));
    if (!write)
        return write.failure();
    while (read->next()) {
        for (int i = 0; i < columns.size(); ++i)
            write->bindValue(i, read->value(i));
        if (Result<void> written = target.exec(*write); !written)
            return written;
    }
    if (read->lastError().isValid())
        return source.failure(*read);
    write->finish();
    return success();
}

Result<void> copyContents(Store& source, Store& target)
{
    const QList<std::pair<QString, QStringList>> systemTables{
        {userInfoTable,
         {u"FName"_s, u"FAdd1"_s, u"FAdd2"_s, u"FPhone"_s, u"FPath"_s, u"Identifier"_s}},
        {contractsTable, {u"Fname"_s, u"Ftype"_s}},
        {contractDetailTable, {u"ContractName"_s, u"Question"_s, u"Response"_s}},
    };
    for (const auto& [table, columns] : systemTables) {
        if (Result<void> copied = copyRows(source, target, table, columns); !copied)
            return copied;
    }
    const Result<QStringList> types = listContractTypes(source);
    if (!types)
        return types.failure();
    for (const QString& type : *types) {
        const Result<QList<ContractTypeRow>> rows = contractTypeRows(source, type);
        if (!rows)
            return rows.failure();
        if (Result<void> created = createContractType(target, type); !created)
            return created;
        for (const ContractTypeRow& row : *rows) {
            if (Result<void> written = writeContractTypeRow(target, type, row); !written)
                return written;
        }
    }
    return success();
}

} // namespace

Result<void> copyStore(const QString& from, const QString& to)
{
    if (Result<void> valid = checkStore(from); !valid)
        return valid;
    Store source;
    if (Result<void> opened = source.open(from, Store::Access::ReadOnly); !opened)
        return opened;

    const Result<StoreLocation> target = StoreLocation::parse(to);
    if (!target)
        return target.failure();
    // A new file is made whole under its name first; a failed copy removes it again.
    const bool newFile = target->isFile();
    if (newFile) {
        if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
            return Failure{u"'%1' already exists; a copy goes into a new store."_s.arg(to), to};
        if (Result<void> created = createStoreFile(to); !created)
            return created;
    }

    Result<void> copied = success();
    {
        Store store;
        copied = store.open(to);
        std::optional<StoreTransaction> transaction;
        if (copied) {
            transaction.emplace(store);
            copied = transaction->begun();
        }
        if (copied && !newFile) {
            const Result<QStringList> tables = store.tableNames();
            if (!tables)
                copied = tables.failure();
            else if (!tables->isEmpty())
                copied = store.failure(u"The database at %1 already holds tables; a copy goes "
                                       "into an empty database."_s.arg(to));
            else
                copied = store.createSchema();
        }
        if (copied) {
            // The source is read in one transaction too, so the copy is of one moment.
            StoreTransaction reading(source);
            copied = reading.begun();
            if (copied)
                copied = copyContents(source, store);
        }
        if (copied)
            copied = transaction->commit();
    }
    if (!copied && newFile) {
        QFile::remove(to);
        QFile::remove(to + u"-journal"_s);
    }
    return copied;
}
