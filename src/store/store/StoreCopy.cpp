#include "store/StoreCopy.h"

#include "store/ContractTypeTables.h"
#include "store/FileSync.h"
#include "store/SavedContractTables.h"
#include "store/Store.h"
#include "store/StoreDialect.h"
#include "store/StoreFile.h"
#include "store/WorkingFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The hidden working files of copies into a new store file: ".<name>.copying-<pid>-<number>".
const QRegularExpression copyingWorkingName(u"\\..+\\.copying-[0-9]+-[0-9]+"_s);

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

// The groups of `names` that compare equal by `compare` (0 for equal), each in the order of
// `names`; names alone in their group are left out.
QList<QStringList>
namesTakenAsOne(const QStringList& names,
                const std::function<int(const QString&, const QString&)>& compare)
{
    QStringList sorted = names;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const QString& a, const QString& b) { return compare(a, b) < 0; });
    QList<QStringList> groups;
    for (qsizetype i = 0; i < sorted.size();) {
        qsizetype end = i + 1;
        while (end < sorted.size() && compare(sorted.at(i), sorted.at(end)) == 0)
            ++end;
        if (end - i > 1)
            groups << sorted.mid(i, end - i);
        i = end;
    }
    return groups;
}

QString quotedList(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted << u'"' + name + u'"';
    return quoted.join(u", "_s);
}

// Why the source's names cannot all go into a store of `target`'s engine as they are: contract
// types the target would cut short (a server keeps 63 bytes of a name), and contract types or
// saved contracts that the target would take as one name (its case folding differs: a server's
// takes É and é as one, a store file's does not). Empty when every name fits.
Result<QStringList> namesThatDoNotFit(Store& source, const StoreDialect& target)
{
    const Result<QStringList> types = listContractTypes(source);
    if (!types)
        return types.failure();
    const Result<QStringList> saved = savedContractNames(source);
    if (!saved)
        return saved.failure();

    QStringList problems;
    for (const QString& type : *types) {
        if (!target.nameFits(type)) {
            problems << u"The contract type \"%1\" takes %2 bytes; the target keeps %3 bytes of "
                        "a name (counted in UTF-8, where a letter outside English takes two to "
                        "four bytes)."_s.arg(type)
                            .arg(type.toUtf8().size())
                            .arg(target.nameLimitBytes().value_or(0));
        }
    }
    // Type names are one name to a lookup letter case aside, on every engine, and to the saved
    // contracts' type column by the engine's NOCASE; saved contracts' names by NOCASE.
    QList<QStringList> sameTypes = namesTakenAsOne(*types, [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive);
    });
    for (const QStringList& group : namesTakenAsOne(
             *types, [&](const QString&a, const QString&b) { return target.compareText(a, b); })) {
        if (!sameTypes.contains(group))
            sameTypes << group;
    }
    for (const QStringList& group : sameTypes)
        problems << u"The contract types %1 would be one name in the target."_s.arg(
            quotedList(group));
    for (const QStringList& group : namesTakenAsOne(
             *saved, [&](const QString&a, const QString&b) { return target.compareText(a, b); }))
        problems << u"The saved contracts %1 would be one name in the target."_s.arg(
            quotedList(group));
    return problems;
}

Result<void> copyContents(Store& source, Store& target)
{
    for (const auto& [table, columns] : systemTableColumns()) {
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

    // The source is read in one snapshot, so that the check of its names and the copy see the
    // same state, and the copy is of one moment even while a workstation saves.
    StoreTransaction reading(source, TransactionMode::Snapshot);
    if (!reading.begun())
        return reading.begun();
    const Result<QStringList> problems =
        namesThatDoNotFit(source, *StoreDialect::forLocation(*target));
    if (!problems)
        return problems.failure();
    if (!problems->isEmpty()) {
        return Failure{
            u"The store %1 cannot be copied to %2 with its names as they are, so "
            "nothing was written:\n%3\nRename or remove these in the source first."_s.arg(
                shownStoreLocation(from), shownStoreLocation(to), problems->join(u'\n')),
            to};
    }
    // A new file is built under a hidden name beside its own and given its name only once the
    // copy is complete, so that a copy stopped on its way (killed, or the power gone) never
    // leaves an empty or half-filled store under the name, which a second try would then refuse.
    // The hidden copies that copies stopped on their way left in that folder go first.
    const bool newFile = target->isFile();
    WorkingFile hold;
    QString building;
    if (newFile) {
        if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
            return Failure{
                u"'%1' already exists; a copy goes into a new store."_s.arg(shownStoreLocation(to)),
                to};
        const QFileInfo name(to);
        removeLeftoverWorkingFiles(name.absolutePath(), copyingWorkingName);
        QString error;
        const QString candidate = name.absoluteDir().filePath(u".%1.copying-%2-%3"_s.arg(
            name.fileName(), QString::number(QCoreApplication::applicationPid()),
            QString::number(QRandomGenerator::global()->generate())));
        if (!hold.claim(candidate, false, &error))
            return Failure{u"The copy could not be begun beside %1: %2"_s.arg(to, error), to};
        building = hold.path();
        if (Result<void> created = createStoreFile(building); !created)
            return Failure{created.failure().message, to};
    }

    Result<void> copied = success();
    {
        Store store;
        copied = store.open(newFile ? building : to);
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
                                       "into an empty database."_s.arg(shownStoreLocation(to)));
            else
                copied = store.createSchema();
        }
        if (copied)
            copied = copyContents(source, store);
        if (copied)
            copied = transaction->commit();
    }
    if (copied && newFile) {
        // A store made under the name meanwhile stays: the rename never replaces a file.
        QString error;
        switch (renameWithoutReplacing(building, to, &error)) {
        case NoReplaceRename::Done:
            syncFileToDisk(to);
            break;
        case NoReplaceRename::NameTaken:
            copied = Failure{u"'%1' already exists; a copy goes into a new store."_s.arg(to), to};
            break;
        case NoReplaceRename::Failed:
            copied = Failure{u"The copy could not be given its name: %1"_s.arg(error), to};
            break;
        }
    }
    if (!copied && newFile) {
        QFile::remove(building);
        QFile::remove(building + u"-journal"_s);
    }
    return copied;
}
