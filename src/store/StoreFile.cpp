#include "store/StoreFile.h"

#include "store/Store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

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

Result<void> createDatabase(const QString& path)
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
    // name: at worst a hidden ".new-store-..." file stays beside it. The file is made as any new
    // file is, so the store gets the permissions the user's file mask gives.
    const QDir folder = info.absoluteDir();
    QString building;
    QString openError;
    for (int attempt = 0; attempt < 16 && building.isEmpty(); ++attempt) {
        const QString candidate = folder.filePath(
            u".new-store-%1.dkt"_s.arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0')));
        QFile file(candidate);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            building = candidate;
        else
            openError = file.errorString();
    }
    if (building.isEmpty()) {
        return Failure{u"The database '%1' could not be created: %2"_s.arg(path, openError), path};
    }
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
    QFile file(building);
    if (!file.rename(path)) {
        removeBuilding();
        if (QFileInfo::exists(path))
            return alreadyExists(path);
        return Failure{
            u"The database '%1' could not be created: %2"_s.arg(path, file.errorString()), path};
    }
    return success();
}

Result<void> createStore(const QString& location)
{
    if (!StoreLocation::isServerText(location))
        return createDatabase(location);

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
            "database."_s.arg(location, shown.join(u", "_s),
                              tables->size() > shown.size() ? u", ..."_s : QString()));
    }
    if (Result<void> created = store.createSchema(); !created)
        return created;
    return transaction.commit();
}

std::optional<QString> storeFileDamage(const QString& path)
{
    // Only a file can be damaged in this sense; a server keeps its own files whole.
    if (StoreLocation::isServerText(path))
        return std::nullopt;
    Store store;
    if (const Result<void> opened = store.open(path, Store::Access::ReadOnly); !opened) {
        return isDamagedStoreMessage(opened.failure().message)
                   ? std::optional(opened.failure().message)
                   : std::nullopt;
    }
    // The engine's own quick check reads every page, so a truncated file or a damaged page shows
    // here rather than in the middle of some later task.
    QSqlQuery check(store.database());
    if (!check.exec(u"PRAGMA quick_check"_s)) {
        const Failure failure = store.failure(check);
        return isDamagedStoreMessage(failure.message) ? std::optional(failure.message)
                                                      : std::nullopt;
    }
    QStringList problems;
    while (check.next()) {
        const QString line = check.value(0).toString();
        if (line != u"ok"_s)
            problems << line;
    }
    if (problems.isEmpty() && !check.lastError().isValid())
        return std::nullopt;
    const QString reason =
        problems.isEmpty() ? check.lastError().databaseText() : problems.mid(0, 3).join(u"; "_s);
    return damagedStoreMessage(path, reason);
}

Result<void> checkDatabase(const QString& path)
{
    if (path.isEmpty())
        return Failure{u"No database file is named."_s, path};
    if (const std::optional<QString> damage = storeFileDamage(path))
        return Failure{*damage, path};
    Store store;
    if (Result<void> opened = store.open(path, Store::Access::ReadOnly); !opened)
        return opened;
    const Result<QStringList> tables = store.tableNames();
    if (!tables)
        return tables.failure();
    QStringList missing;
    for (const QString& name : {userInfoTable, contractsTable, contractDetailTable}) {
        if (!tables->contains(name, Qt::CaseInsensitive))
            missing << name;
    }
    if (!missing.isEmpty()) {
        return store.failure((store.isFile() ? u"The file is a database, but not one of this "
                                               "program: it has no table %1."_s
                                             : u"The database is not a store of this program: "
                                               "it has no table %1."_s)
                                 .arg(missing.join(u", "_s)));
    }
    return success();
}

bool isValidDatabase(const QString& path)
{
    return checkDatabase(path).ok();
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
