#include "store/StoreFile.h"

#include "store/ContractTypeTables.h"
#include "store/FileSync.h"
#include "store/Store.h"
#include "store/WorkingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The hidden working files of new stores: ".new-store-1a2b3c4d.dkt".
const QRegularExpression newStoreWorkingName(u"\\.new-store-[0-9a-f]{8}\\.dkt"_s);

bool isUsableFileName(const QString& name)
{
    if (name.isEmpty() || name == u"."_s || name == u".."_s || name.contains(QChar(u'\0')))
        return false;
    if (name.toUtf8().size() > 255)
        return false;
#ifdef Q_OS_WIN
    for (QChar c : u"<>:\"|"_s) {
        if (name.contains(c))
            return false;
    }
#endif
    return true;
}

Failure alreadyExists(const QString& path)
{
    return Failure{u"'"_s + path + u"' already exists"_s, path};
}

} // namespace

Result<void> createStoreFile(const QString& path)
{
    if (path.contains(u'*') || path.contains(u'?'))
        return Failure{u"Filenames cannot contain wildcard characters (ie. * ?)"_s, path};

    const QFileInfo info(path);
    if (info.exists() || info.isSymLink())
        return alreadyExists(path);
    if (path.endsWith(u'/') || path.endsWith(QDir::separator()) ||
        !isUsableFileName(info.fileName()))
        return Failure{u"Invalid Filename"_s, path};
    if (!info.absoluteDir().exists())
        return Failure{u"Invalid Path"_s, path};

    // The store is built under a temporary name in the same folder and renamed into place only
    // once it is complete, so a run stopped halfway never leaves a half-built store under the
    // name: at worst a hidden ".new-store-..." file stays beside it, which the next new store in
    // that folder removes. The file is made as any new file is, so the store gets the permissions
    // the user's file mask gives.
    const QDir folder = info.absoluteDir();
    removeLeftoverWorkingFiles(folder.path(), newStoreWorkingName);
    WorkingFile hold;
    QString openError;
    for (int attempt = 0; attempt < 16 && !hold.isHeld(); ++attempt) {
        hold.claim(folder.filePath(u".new-store-%1.dkt"_s.arg(QRandomGenerator::global()->generate(),
                                                              8, 16, QChar(u'0'))),
                   true, &openError);
    }
    if (!hold.isHeld()) {
        Failure failed{u"The database '%1' could not be created: %2"_s.arg(path, openError), path};
        if (!QFileInfo(folder.absolutePath()).isWritable())
            failed.kind = Failure::Kind::ReadOnly;
        return failed;
    }
    const QString building = hold.path();
    const auto removeBuilding = [&] {
        QFile::remove(building);
        QFile::remove(building + u"-journal"_s);
    };

    Result<void> created = success();
    {
        Store store;
        created = store.open(building);
        if (created)
            created = store.createSchema();
    }
    if (!created) {
        removeBuilding();
        return Failure{
            u"The database '%1' could not be created: %2"_s.arg(path, created.failure().message),
            path};
    }
    // The rename never replaces a file that appeared under the name meanwhile.
    QString renameError;
    switch (renameWithoutReplacing(building, path, &renameError)) {
    case NoReplaceRename::Done:
        return success();
    case NoReplaceRename::NameTaken:
        removeBuilding();
        return alreadyExists(path);
    case NoReplaceRename::Failed:
        break;
    }
    removeBuilding();
    return Failure{u"The database '%1' could not be created: %2"_s.arg(path, renameError), path};
}

Result<void> createStore(const QString& location)
{
    if (!StoreLocation::isServerText(location))
        return createStoreFile(location);

    Store store;
    if (Result<void> opened = store.open(location); !opened)
        return opened;
    // A new store only goes into an empty database (or schema): it must not mix with another
    // program's tables, nor replace an older store.
    StoreTransaction transaction(store);
    if (!transaction.begun())
        return transaction.begun();
    const Result<QStringList> tables = store.tableNames();
    if (!tables)
        return tables.failure();
    if (!tables->isEmpty()) {
        const QStringList shown = tables->mid(0, 5);
        return store.failure(
            u"The database at %1 already holds tables (%2%3); a new store needs an empty "
            "database."_s.arg(shownStoreLocation(location), shown.join(u", "_s),
                              tables->size() > shown.size() ? u", ..."_s : QString()));
    }
    if (Result<void> created = store.createSchema(); !created)
        return created;
    return transaction.commit();
}

namespace {

// The engine's check names faults in its own terms ("*** in database main ***", "Page 3:
// btreeInitPage() returns error code 11", "row 4 missing from index ..."); told here as what they
// mean for the file.
QString pageFaultsInWords(const QStringList& faults)
{
    static const QRegularExpression pageNumber(u"\\bpage (\\d+)"_s,
                                               QRegularExpression::CaseInsensitiveOption);
    QStringList pages;
    bool index = false;
    for (const QString& fault : faults) {
        for (const QString& line : fault.split(u'\n')) {
            if (line.startsWith(u"***"_s))
                continue;
            const QRegularExpressionMatch page = pageNumber.match(line);
            if (page.hasMatch()) {
                if (!pages.contains(page.captured(1)))
                    pages << page.captured(1);
            } else if (line.contains(u"index"_s, Qt::CaseInsensitive)) {
                index = true;
            }
        }
    }
    QStringList parts;
    constexpr qsizetype shownPages = 5;
    if (pages.size() == 1) {
        parts << u"page %1 of the file does not hold what the store keeps there (it may have "
                 "been overwritten, with zeros for instance)"_s.arg(pages.constFirst());
    } else if (!pages.isEmpty()) {
        QString numbers = pages.mid(0, shownPages).join(u", "_s);
        if (pages.size() > shownPages)
            numbers += u" and %1 more"_s.arg(QString::number(pages.size() - shownPages));
        parts << u"pages %1 of the file do not hold what the store keeps there (they may have "
                 "been overwritten, with zeros for instance)"_s.arg(numbers);
    }
    if (index)
        parts << u"a look-up index no longer matches its table"_s;
    if (parts.isEmpty())
        parts << u"its pages do not fit together"_s;
    return parts.join(u"; "_s) + u'.';
}

// The engine's own check of every page of an open store file (`pragma` is quick_check, or
// integrity_check, which also reads every index), so that a truncated file or a damaged page
// shows here rather than in the middle of some later task.
Result<void> checkPages(Store& store, const QString& pragma)
{
    Result<QSqlQuery> check = store.query(pragma);
    if (!check)
        return check.failure();
    QStringList problems;
    while (check->next()) {
        const QString line = check->value(0).toString();
        if (line != u"ok"_s)
            problems << line;
    }
    if (check->lastError().isValid())
        return store.failure(*check);
    if (!problems.isEmpty())
        return damagedStoreFailure(store.path(), pageFaultsInWords(problems));
    return success();
}

// Why a database without the system tables `missing` is not what `purpose` needs.
QString missingTablesMessage(const Store& store, StoreFilePurpose purpose,
                             const QStringList& missing)
{
    const QString tables = missing.join(u", "_s);
    if (purpose == StoreFilePurpose::ReplaceStore)
        return u"The file is not a copy of a store: it has no table %1."_s.arg(tables);
    return (store.isFile() ? u"The file is a database, but not one of this program: it has no "
                             "table %1."_s
                           : u"The database is not a store of this program: it has no table %1."_s)
        .arg(tables);
}

// The columns of table `table` as the engine names them; the table is read without a row.
Result<QStringList> columnsOf(Store& store, const QString& table)
{
    Result<QSqlQuery> query =
        store.query(u"SELECT * FROM %1 WHERE 1 = 0"_s.arg(quoteIdentifier(table)));
    if (!query)
        return query.failure();
    const QSqlRecord record = query->record();
    QStringList columns;
    for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i);
    return columns;
}

// The columns of `required` that `present` lacks, letter case aside.
QStringList missingColumns(const QStringList& present, const QStringList& required)
{
    QStringList missing;
    for (const QString& column : required) {
        if (!present.contains(column, Qt::CaseInsensitive))
            missing << column;
    }
    return missing;
}

// Whether every table the program reads has the columns its statements name: the system tables
// and each contract type's table. A copy with the right table names and other columns would
// otherwise replace the store and fail later at its first statement ("no such column"). Extra
// columns are let be.
Result<void> checkColumns(Store& store, const QStringList& tables)
{
    QList<std::pair<QString, QStringList>> required;
    for (const auto& [table, columns] : systemTableColumns()) {
        const auto stored = std::find_if(tables.cbegin(), tables.cend(), [&](const QString& name) {
            return name.compare(table, Qt::CaseInsensitive) == 0;
        });
        required.append({stored != tables.cend() ? *stored : table, columns});
    }
    const Result<QStringList> types = listContractTypes(store);
    if (!types)
        return types.failure();
    for (const QString& type : *types)
        required.append({type, contractTypeColumnNames()});
    QStringList faults;
    for (const auto& [table, columns] : required) {
        const Result<QStringList> present = columnsOf(store, table);
        if (!present)
            return present.failure();
        const QStringList missing = missingColumns(*present, columns);
        if (missing.isEmpty())
            continue;
        faults << (missing.size() == 1 ? u"table \"%1\" has no column %2"_s
                                       : u"table \"%1\" has no columns %2"_s)
                      .arg(table, missing.join(u", "_s));
    }
    if (faults.isEmpty())
        return success();
    constexpr qsizetype shownFaults = 5;
    QString listed = faults.mid(0, shownFaults).join(u"; "_s);
    if (faults.size() > shownFaults)
        listed += u"; and %1 more tables"_s.arg(QString::number(faults.size() - shownFaults));
    return store.failure(u"The file is not a copy of a store: "_s + listed + u'.');
}

} // namespace

namespace {

// A program that stopped in the middle of a change leaves its journal beside the store file (a
// hot journal): the engine undoes the change at the next opening that may write, and until then
// refuses to read the file on a read-only connection ("attempt to write a readonly database").
// This lets the engine finish that recovery, so that the store can be read read-only again. A
// journal of a change still in progress at another program is not hot, and then nothing happens.
Result<void> finishUnfinishedChange(const QString& path)
{
    const QFileInfo journal(path + u"-journal"_s);
    if (!journal.exists() || journal.size() == 0)
        return success();
    Store store;
    Result<void> recovered = store.open(path, Store::Access::ReadWrite);
    if (recovered)
        recovered = store.exec(u"SELECT count(*) FROM sqlite_master"_s);
    if (recovered || recovered.failure().isStoreBusy())
        return success(); // a busy store is told as such by the check that follows
    return Failure{u"The store holds an unfinished change of a program that stopped in the middle "
                   "of it (%1 beside it). The change is undone the next time the store is opened "
                   "by someone who may write to it (the program's window, for instance); until "
                   "then it cannot be read."_s.arg(journal.fileName()),
                   path};
}

} // namespace

Result<void> validateStore(const QString& location, StoreFilePurpose purpose)
{
    if (location.isEmpty())
        return Failure{u"No database file is named."_s, location};
    if (purpose == StoreFilePurpose::ReplaceStore && !QFileInfo(location).isFile())
        return Failure{u"The file does not exist."_s, location};
    if (purpose == StoreFilePurpose::OpenStore && !StoreLocation::isServerText(location) &&
        QFileInfo(location).isFile()) {
        if (Result<void> finished = finishUnfinishedChange(location); !finished)
            return finished;
    }
    Store store;
    if (Result<void> opened = store.open(location, Store::Access::ReadOnly); !opened)
        return opened;
    // Only a file can be damaged in this sense; a server keeps its own files whole. A copy about
    // to become the store gets the full check.
    if (store.isFile()) {
        const QString pragma = purpose == StoreFilePurpose::ReplaceStore
                                   ? u"PRAGMA integrity_check"_s
                                   : u"PRAGMA quick_check"_s;
        if (Result<void> pages = checkPages(store, pragma); !pages)
            return pages;
    }
    const Result<QStringList> tables = store.tableNames();
    if (!tables)
        return tables.failure();
    QStringList missing;
    for (const QString& name : {userInfoTable, contractsTable, contractDetailTable}) {
        if (!tables->contains(name, Qt::CaseInsensitive))
            missing << name;
    }
    if (!missing.isEmpty())
        return store.failure(missingTablesMessage(store, purpose, missing));
    // A store in use that has lost a column is still opened, so that the user can see which
    // part fails; only a copy that would replace a store must be whole.
    if (purpose == StoreFilePurpose::ReplaceStore)
        return checkColumns(store, *tables);
    return success();
}

const QList<std::pair<QString, QStringList>>& systemTableColumns()
{
    static const QList<std::pair<QString, QStringList>> tables{
        {userInfoTable,
         {u"FName"_s, u"FAdd1"_s, u"FAdd2"_s, u"FPhone"_s, u"FPath"_s, u"Identifier"_s}},
        {contractsTable, {u"Fname"_s, u"Ftype"_s}},
        {contractDetailTable, {u"ContractName"_s, u"Question"_s, u"Response"_s}},
    };
    return tables;
}

Result<void> checkStore(const QString& path)
{
    return validateStore(path, StoreFilePurpose::OpenStore);
}

bool isValidStore(const QString& path)
{
    return checkStore(path).ok();
}

Result<QStringList> listContractTypes(Store& store)
{
    const Result<QStringList> tables = store.tableNames();
    if (!tables)
        return tables.failure();
    const QStringList systemTables{userInfoTable, contractsTable, contractDetailTable};
    QStringList types;
    for (const QString& name : *tables) {
        if (systemTables.contains(name, Qt::CaseInsensitive) || name.startsWith(u"MSys"_s))
            continue;
        types << name;
    }
    std::sort(types.begin(), types.end(), [](const QString& a, const QString& b) {
        const int order = a.compare(b, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
    return types;
}

Result<std::optional<QString>> findContractType(Store& store, const QString& name)
{
    const Result<QString> stored = store.storedTableName(name);
    if (!stored)
        return stored.failure();
    const Result<QStringList> types = listContractTypes(store);
    if (!types)
        return types.failure();
    if (!types->contains(*stored))
        return std::optional<QString>();
    return std::optional<QString>(*stored);
}
