#include "store/StoreFile.h"

#include "store/Store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

    // Claim the name first: NewOnly fails instead of opening a file that appeared meanwhile.
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(path))
                return alreadyExists(path);
            return Failure{
                u"The database '%1' could not be created: %2"_s.arg(path, file.errorString()),
                path};
        }
    }

    Result<void> created = success();
    {
        Store store;
        created = store.open(path);
        if (created)
            created = store.createSchema();
    }
    if (!created) {
        QFile::remove(path);
        return Failure{
            u"The database '%1' could not be created: %2"_s.arg(path, created.failure().message),
            path};
    }
    return success();
}

Result<void> checkDatabase(const QString& path)
{
    if (path.isEmpty())
        return Failure{u"No database file is named."_s, path};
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
    if (!missing.isEmpty())
        return Failure{
            u"The file is a database, but not one of this program: it has no table %1."_s.arg(
                missing.join(u", "_s)),
            path};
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
