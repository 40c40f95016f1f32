#include "store/StoreBackup.h"

#include "store/FileSync.h"
#include "store/Store.h"
#include "store/StoreFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <filesystem>
#include <system_error>

using namespace Qt::StringLiterals;

namespace {

const QString dateTimeFormat = u"yyyy-MM-dd HHmm"_s;
const QString backupSuffix = u".dkt"_s;
const QString manualLabel = u"manual"_s;
const QString beforeRestoreLabel = u"before restore"_s;

QString storeName(const QString& storePath)
{
    return QFileInfo(storePath).completeBaseName();
}

QString labelOf(BackupKind kind)
{
    switch (kind) {
    case BackupKind::Manual:
        return manualLabel;
    case BackupKind::BeforeRestore:
        return beforeRestoreLabel;
    case BackupKind::Automatic:
        break;
    }
    return {};
}

// What a copy's name says about it.
struct BackupName {
    QDateTime made;
    BackupKind kind = BackupKind::Automatic;
    int number = 1; // the n of " (n)"; 1 without one
};

std::optional<BackupName> parseBackupName(const QString& storePath, const QString& fileName)
{
    static const QString pattern =
        u"^%1 (\\d{4}-\\d{2}-\\d{2} \\d{4})(?: (%2|%3))?(?: \\((\\d+)\\))?\\.dkt$"_s;
    const QRegularExpression expression(
        pattern.arg(QRegularExpression::escape(storeName(storePath)), manualLabel,
                    QRegularExpression::escape(beforeRestoreLabel)),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = expression.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    BackupName name;
    name.made = QDateTime::fromString(match.captured(1), dateTimeFormat);
    if (!name.made.isValid())
        return std::nullopt;
    const QString label = match.captured(2).toLower();
    name.kind = label == manualLabel          ? BackupKind::Manual
                : label == beforeRestoreLabel ? BackupKind::BeforeRestore
                                              : BackupKind::Automatic;
    if (match.hasCaptured(3))
        name.number = match.captured(3).toInt();
    return name;
}

// The copies in the backups folder with what their names say, oldest first.
QList<std::pair<QString, BackupName>> namedBackups(const QString& storePath)
{
    QList<std::pair<QString, BackupName>> backups;
    const QDir folder(backupsFolder(storePath));
    const QStringList files =
        folder.entryList({u"*"_s + backupSuffix}, QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& file : files) {
        if (const std::optional<BackupName> name = parseBackupName(storePath, file))
            backups.append({folder.filePath(file), *name});
    }
    std::sort(backups.begin(), backups.end(), [](const auto& a, const auto& b) {
        if (a.second.made != b.second.made)
            return a.second.made < b.second.made;
        return a.second.number < b.second.number;
    });
    return backups;
}

// A new empty file under a hidden name in `folder`, for the engine to write a copy into: VACUUM
// INTO takes a file that does not exist yet or is empty, and creating it here claims the name.
Result<QString> claimTemporaryFile(const QString& folder)
{
    QString error;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString candidate = QDir(folder).filePath(
            u".backup-%1.dkt"_s.arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0')));
        QFile file(candidate);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return candidate;
        error = file.errorString();
    }
    return Failure{u"No temporary file could be made in the folder: %1"_s.arg(error), folder};
}

// The engine writes a consistent copy of the store at `storePath` into the empty file `target`,
// which it leaves unsynced; the copy is flushed to the disk here.
Result<void> vacuumInto(const QString& storePath, const QString& target)
{
    Store store;
    if (Result<void> opened = store.open(storePath, Store::Access::ReadOnly); !opened)
        return opened;
    if (Result<QSqlQuery> copied = store.query(u"VACUUM INTO ?"_s, {target}); !copied)
        return copied.failure();
    store.close();
    if (!syncFileToDisk(target))
        return Failure{u"The copy could not be written to the disk."_s, target};
    return success();
}

// A copy of the store in a temporary file of `folder`; the caller renames it into place.
Result<QString> copyToTemporaryFile(const QString& storePath, const QString& folder)
{
    const Result<QString> temporary = claimTemporaryFile(folder);
    if (!temporary)
        return temporary;
    if (Result<void> copied = vacuumInto(storePath, *temporary); !copied) {
        QFile::remove(*temporary);
        return copied.failure();
    }
    return temporary;
}

// Renames `from` to `to` in one step, replacing a file of that name: the name never stands for
// half a file, and on a failure both files stay as they were. Qt's rename never replaces a file,
// so this goes through the standard library, which does the same on every platform.
Result<void> replaceFile(const QString& from, const QString& to)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), error);
    if (error)
        return Failure{QString::fromLocal8Bit(error.message()), to};
    syncFileToDisk(to);
    return success();
}

std::optional<int> countContractTypes(Store& store)
{
    const Result<QStringList> types = listContractTypes(store);
    return types ? std::optional(int(types->size())) : std::nullopt;
}

std::optional<int> countSavedContracts(Store& store)
{
    Result<QSqlQuery> query =
        store.query(u"SELECT count(*) FROM %1"_s.arg(quoteIdentifier(contractsTable)));
    if (!query || !query->next())
        return std::nullopt;
    return query->value(0).toInt();
}

} // namespace

QString backupsFolder(const QString& storePath)
{
    return QFileInfo(storePath).absoluteDir().filePath(u"backups"_s);
}

QString backupFileName(const QString& storePath, const QDateTime& made, BackupKind kind)
{
    QString name = storeName(storePath) + u' ' + made.toString(dateTimeFormat);
    if (const QString label = labelOf(kind); !label.isEmpty())
        name += u' ' + label;
    return name + backupSuffix;
}

Result<QString> backUpStore(const QString& storePath, const QString& folder, const QDateTime& made,
                            BackupKind kind)
{
    if (!QDir().mkpath(folder))
        return Failure{u"The folder could not be made."_s, folder};
    const Result<QString> temporary = copyToTemporaryFile(storePath, folder);
    if (!temporary)
        return temporary;

    // The first free name of "Office 2026-12-16 1432.dkt", "Office 2026-12-16 1432 (2).dkt", ...
    // Qt's rename never replaces a file, so a name taken meanwhile is skipped, not overwritten.
    const QString name = backupFileName(storePath, made, kind);
    const QString base = name.chopped(backupSuffix.size());
    QFile file(*temporary);
    for (int number = 1; number <= 1000; ++number) {
        const QString candidate = QDir(folder).filePath(
            number == 1 ? name : u"%1 (%2)%3"_s.arg(base, QString::number(number), backupSuffix));
        if (QFileInfo::exists(candidate))
            continue;
        if (file.rename(candidate)) {
            syncFileToDisk(candidate);
            return candidate;
        }
        if (!QFileInfo::exists(candidate))
            break;
    }
    const QString error = file.errorString();
    QFile::remove(*temporary);
    return Failure{u"The copy could not be given its name: %1"_s.arg(error), folder};
}

Result<QString> backUpStoreToFile(const QString& storePath, const QString& file)
{
    const QFileInfo target(file);
    if (target.exists() && QFileInfo(storePath).canonicalFilePath() == target.canonicalFilePath())
        return Failure{u"The copy cannot replace the store itself."_s, file};
    if (target.isDir())
        return Failure{u"The name is that of a folder."_s, file};
    if (target.exists()) {
        if (const Result<void> isStore = checkStore(file); !isStore)
            return Failure{u"The file exists and is not a copy of a store, so it is left as it "
                           "is."_s,
                           file};
    }
    if (!target.absoluteDir().exists())
        return Failure{u"The folder does not exist."_s, target.absolutePath()};

    const Result<QString> temporary = copyToTemporaryFile(storePath, target.absolutePath());
    if (!temporary)
        return temporary;
    if (Result<void> replaced = replaceFile(*temporary, target.absoluteFilePath()); !replaced) {
        QFile::remove(*temporary);
        return replaced.failure();
    }
    return target.absoluteFilePath();
}

QList<BackupEntry> listBackups(const QString& storePath)
{
    QList<BackupEntry> entries;
    const auto backups = namedBackups(storePath);
    for (auto it = backups.crbegin(); it != backups.crend(); ++it) {
        BackupEntry entry;
        entry.path = it->first;
        entry.made = it->second.made;
        entry.kind = it->second.kind;
        entry.size = QFileInfo(it->first).size();
        Store copy;
        if (copy.open(it->first, Store::Access::ReadOnly)) {
            entry.contractTypes = countContractTypes(copy);
            entry.savedContracts = countSavedContracts(copy);
        }
        entries.append(entry);
    }
    return entries;
}

bool automaticBackupMadeOn(const QString& storePath, const QDate& day)
{
    const auto backups = namedBackups(storePath);
    return std::any_of(backups.cbegin(), backups.cend(), [&](const auto& backup) {
        return backup.second.kind == BackupKind::Automatic && backup.second.made.date() == day;
    });
}

Result<void> pruneAutomaticBackups(const QString& storePath, int keep)
{
    QStringList automatic;
    for (const auto& [path, name] : namedBackups(storePath)) {
        if (name.kind == BackupKind::Automatic)
            automatic << path;
    }
    for (qsizetype i = 0; i + keep < automatic.size(); ++i) {
        QFile old(automatic.at(i));
        if (!old.remove())
            return Failure{u"An old copy could not be removed: %1"_s.arg(old.errorString()),
                           automatic.at(i)};
    }
    return success();
}

Result<std::optional<QString>> makeDailyBackup(const QString& storePath, const QDateTime& now)
{
    if (automaticBackupMadeOn(storePath, now.date()))
        return std::optional<QString>();
    const Result<QString> made =
        backUpStore(storePath, backupsFolder(storePath), now, BackupKind::Automatic);
    if (!made)
        return made.failure();
    if (Result<void> pruned = pruneAutomaticBackups(storePath); !pruned)
        return pruned.failure();
    return std::optional(*made);
}

Result<void> checkBackup(const QString& path)
{
    return validateStore(path, StoreFilePurpose::ReplaceStore);
}

Result<QString> restoreStoreFile(const QString& storePath, const QString& backupPath,
                                 const QDateTime& now)
{
    if (Result<void> checked = checkBackup(backupPath); !checked)
        return checked.failure();
    // A journal left by a program that stopped in the middle of a change would be played back
    // into the restored file at its next opening.
    for (const QString& suffix : {u"-journal"_s, u"-wal"_s}) {
        if (QFileInfo::exists(storePath + suffix))
            return Failure{u"The store has an unfinished change (%1); open it in the program once "
                           "before restoring."_s.arg(QFileInfo(storePath + suffix).fileName()),
                           storePath};
    }
    const Result<QString> kept =
        backUpStore(storePath, backupsFolder(storePath), now, BackupKind::BeforeRestore);
    if (!kept)
        return kept;

    const Result<QString> temporary =
        copyToTemporaryFile(backupPath, QFileInfo(storePath).absolutePath());
    if (!temporary)
        return temporary;
    if (Result<void> replaced = replaceFile(*temporary, storePath); !replaced) {
        QFile::remove(*temporary);
        return replaced.failure();
    }
    return kept;
}

bool backupsPossible(const Store& store)
{
    // A store file is copied by SQLite itself; a store on a server is backed up by the server's
    // own tools.
    return store.isFile();
}

QString backupsNotPossibleMessage()
{
    return u"This store is kept on a database server, so the program does not copy it. Back it "
           "up with the server's own backup (pg_dump)."_s;
}
