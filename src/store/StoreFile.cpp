#include "store/StoreFile.h"

#include "shell/UiServices.h"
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

CreateDatabaseFailure failure(CreateDatabaseFailure::Reason reason, const QString& message)
{
    return CreateDatabaseFailure{reason, message};
}

CreateDatabaseFailure alreadyExists(const QString& path)
{
    return failure(CreateDatabaseFailure::Reason::AlreadyExists, u"'"_s + path + u"' already exists"_s);
}

} // namespace

std::optional<CreateDatabaseFailure> tryCreateDatabase(const QString& path)
{
    using Reason = CreateDatabaseFailure::Reason;

    if (path.contains(u'*') || path.contains(u'?'))
        return failure(Reason::Wildcards, u"Filenames cannot contain wildcard characters (ie. * ?)"_s);

    const QFileInfo info(path);
    if (info.exists() || info.isSymLink())
        return alreadyExists(path);
    if (path.endsWith(u'/') || path.endsWith(QDir::separator()) || !isUsableFileName(info.fileName()))
        return failure(Reason::InvalidFilename, u"Invalid Filename"_s);
    if (!info.absoluteDir().exists())
        return failure(Reason::InvalidPath, u"Invalid Path"_s);

    // Claim the name first: NewOnly fails instead of opening a file that appeared meanwhile.
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(path))
                return alreadyExists(path);
            return failure(Reason::Other, u"The database '%1' could not be created: %2"_s.arg(
                                              path, file.errorString()));
        }
    }

    QString error;
    {
        Store store;
        if (!store.open(path) || !store.createSchema())
            error = store.lastError();
    }
    if (!error.isEmpty()) {
        QFile::remove(path);
        return failure(Reason::Other,
                       u"The database '%1' could not be created: %2"_s.arg(path, error));
    }
    return std::nullopt;
}

bool createDatabase(const QString& path, UiServices& ui)
{
    const std::optional<CreateDatabaseFailure> failed = tryCreateDatabase(path);
    if (failed)
        ui.message(failed->message);
    return !failed;
}

bool isValidDatabase(const QString& path)
{
    if (path.isEmpty())
        return false;
    Store store;
    if (!store.open(path, Store::Access::ReadOnly))
        return false;
    const QStringList tables = store.tableNames();
    if (!store.lastError().isEmpty())
        return false;
    const QStringList required{userInfoTable, contractsTable,
                               contractDetailTable};
    return std::all_of(required.cbegin(), required.cend(), [&](const QString& name) {
        return tables.contains(name, Qt::CaseInsensitive);
    });
}

QStringList listContractTypes(Store& store)
{
    const QStringList systemTables{userInfoTable, contractsTable,
                                   contractDetailTable};
    QStringList types;
    for (const QString& name : store.tableNames()) {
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
