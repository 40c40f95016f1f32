#include "store/StoreBackup.h"

#include "store/FileSync.h"
#include "store/WorkingFile.h"
#include "store/Store.h"
#include "store/StoreCopy.h"
#include "store/StoreFile.h"
#include "store/UserInfo.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString dateTimeFormat = u"yyyy-MM-dd HHmm"_s;
const QString backupSuffix = u".dkt"_s;
const QString manualLabel = u"manual"_s;
const QString beforeRestoreLabel = u"before restore"_s;

// A store on a server as part of a file name: its address as messages show it (no secret in
// it), without the scheme, every character a file name cannot hold safely on some system made
// "_". A long address is cut and ends in a short hash of the whole, so two stores stay apart.
QString serverStoreName(const QString& location)
{
    const QString shown = shownStoreLocation(location);
    QString text = QUrl::fromPercentEncoding(shown.toUtf8());
    static const QRegularExpression scheme(u"^[a-z]+://"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    text.remove(scheme);
    static const QRegularExpression unsafe(u"[^\\p{L}\\p{N}@._ -]+"_s);
    text.replace(unsafe, u"_"_s);
    static const QRegularExpression edges(u"^[._ ]+|[._ ]+$"_s);
    text.remove(edges);
    if (text.isEmpty())
        text = u"server"_s;
    constexpr qsizetype longest = 60;
    if (text.size() > longest) {
        const QByteArray hash =
            QCryptographicHash::hash(shown.toUtf8(), QCryptographicHash::Sha256).toHex();
        text = text.left(longest - 9) + u'-' + QString::fromLatin1(hash.left(8));
    }
    return text;
}

// The name a store's copies begin with: a store file's name without its suffix, or the server
// address made fit for a file name.
QString storeName(const QString& storePath)
{
    if (StoreLocation::isServerText(storePath))
        return serverStoreName(storePath);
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

// The hidden working files of backups: ".backup-1a2b3c4d.dkt".
const QRegularExpression backupWorkingName(u"\\.backup-[0-9a-f]{8}\\.dkt"_s);

// A new empty file under a hidden name in `folder`, held for this run, for the engine to write a
// copy into: VACUUM INTO takes a file that does not exist yet or is empty, and creating it here
// claims the name. The hidden files of backups that were stopped on their way go first.
Result<WorkingFile> claimTemporaryFile(const QString& folder)
{
    removeLeftoverWorkingFiles(folder, backupWorkingName);
    QString error;
    for (int attempt = 0; attempt < 16; ++attempt) {
        WorkingFile file;
        if (file.claim(QDir(folder).filePath(u".backup-%1.dkt"_s.arg(
                           QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'))),
                       true, &error))
            return file;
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

// A copy of the store in a temporary file of `folder`, held for this run; the caller renames it
// into place. A store file is copied by the engine; a store on a server by copyStore(), which
// reads it in one snapshot and builds the new file under a hidden name of its own.
Result<WorkingFile> copyToTemporaryFile(const QString& storePath, const QString& folder)
{
    Result<WorkingFile> temporary = claimTemporaryFile(folder);
    if (!temporary)
        return temporary;
    Result<void> copied = success();
    if (StoreLocation::isServerText(storePath)) {
        // copyStore() makes a new file only; the name stays held for this run meanwhile.
        QFile::remove(temporary->path());
        copied = copyStore(storePath, temporary->path());
    } else {
        copied = vacuumInto(storePath, temporary->path());
    }
    if (!copied) {
        QFile::remove(temporary->path());
        return copied.failure();
    }
    return temporary;
}

// Gives the finished copy `from` the name `to`, which must still be free: a file that another
// program has made under that name meanwhile is never replaced.
Result<void> placeNewFile(const QString& from, const QString& to)
{
    QString error;
    switch (renameWithoutReplacing(from, to, &error)) {
    case NoReplaceRename::Done:
        syncFileToDisk(to);
        return success();
    case NoReplaceRename::NameTaken:
        return Failure{u"The copy was not given its name: a file of that name appeared meanwhile."_s,
                       to};
    case NoReplaceRename::Failed:
        break;
    }
    return Failure{u"The copy could not be given its name: %1"_s.arg(error), to};
}

// The failure of a store file that another connection kept to itself for longer than the busy
// wait: it was changing the store, or reading it.
Failure storeInUse(const QString& path)
{
    return Failure{u"Another window or another workstation is using the store file and did not "
                   "let go of it in time, so nothing has been changed. Try again when it has "
                   "finished."_s,
                   path, Failure::Kind::StoreBusy};
}

// A failure of the store at `path`, a busy one said as such.
Failure storeFailure(const Failure& failure, const QString& path)
{
    return failure.isStoreBusy() ? storeInUse(path) : failure;
}

// One entry of a store file's schema: a table, index, view or trigger and the statement that
// made it.
struct SchemaEntry {
    QString type;
    QString name;
    QString statement;
};

// The schema of the attached store `schema` (main or incoming), in the order it was made.
Result<QList<SchemaEntry>> schemaOf(Store& store, const QString& schema)
{
    Result<QSqlQuery> query =
        store.query(u"SELECT type, name, sql FROM %1.sqlite_master ORDER BY rowid"_s.arg(
            quoteIdentifier(schema)));
    if (!query)
        return query.failure();
    QList<SchemaEntry> entries;
    while (query->next())
        entries.append(
            {query->value(0).toString(), query->value(1).toString(), query->value(2).toString()});
    if (query->lastError().isValid())
        return store.failure(*query);
    return entries;
}

// The engine's own tables (sqlite_sequence, sqlite_stat1, ...) and indexes, which come and go
// with the objects they serve.
bool isEngineOwn(const SchemaEntry& entry)
{
    return entry.name.startsWith(u"sqlite_"_s, Qt::CaseInsensitive);
}

const QString incomingSchema = u"incoming"_s;

// Replaces everything the store of `store` holds (main) with what the attached store file
// "incoming" holds: drops every table and view of main, makes the incoming ones with the
// statements that made them, copies their rows in the order they were written, then makes the
// indexes, triggers and views (after the rows, so no trigger fires on the copying) and takes
// the file marks. Runs inside the caller's transaction.
Result<void> copyIncomingIntoMain(Store& store)
{
    const Result<QList<SchemaEntry>> incoming = schemaOf(store, incomingSchema);
    if (!incoming)
        return incoming.failure();
    // The file was checked before it was attached; one that has gone meanwhile would attach as
    // a new, empty store and empty this one.
    for (const QString& table : {userInfoTable, contractsTable, contractDetailTable}) {
        if (std::none_of(incoming->cbegin(), incoming->cend(), [&](const SchemaEntry& entry) {
                return entry.type == u"table"_s &&
                       entry.name.compare(table, Qt::CaseInsensitive) == 0;
            }))
            return store.failure(
                u"The copy no longer holds a store: it has no table %1."_s.arg(table));
    }

    const Result<QList<SchemaEntry>> present = schemaOf(store, u"main"_s);
    if (!present)
        return present.failure();
    // Views first, since they may read the tables; a table takes its indexes and triggers along.
    for (const QString& type : {u"view"_s, u"table"_s}) {
        for (const SchemaEntry& entry : *present) {
            if (entry.type != type || isEngineOwn(entry))
                continue;
            if (Result<void> dropped = store.exec(
                    u"DROP %1 main.%2"_s.arg(type.toUpper(), quoteIdentifier(entry.name)));
                !dropped)
                return dropped;
        }
    }

    bool counters = false;
    for (const SchemaEntry& entry : *incoming) {
        if (entry.type != u"table"_s)
            continue;
        if (isEngineOwn(entry)) {
            counters =
                counters || entry.name.compare(u"sqlite_sequence"_s, Qt::CaseInsensitive) == 0;
            continue;
        }
        // An unqualified CREATE makes its object in main.
        if (Result<void> made = store.exec(entry.statement); !made)
            return made;
        const QString table = quoteIdentifier(entry.name);
        if (Result<void> copied = store.exec(u"INSERT INTO main.%1 SELECT * FROM %2.%1"_s.arg(
                table, quoteIdentifier(incomingSchema)));
            !copied)
            return copied;
    }
    // The next numbers of AUTOINCREMENT keys, as the copy left them.
    if (counters) {
        for (const QString& statement :
             {u"DELETE FROM main.sqlite_sequence"_s,
              u"INSERT INTO main.sqlite_sequence SELECT * FROM %1.sqlite_sequence"_s.arg(
                  quoteIdentifier(incomingSchema))}) {
            if (Result<void> done = store.exec(statement); !done)
                return done;
        }
    }
    for (const SchemaEntry& entry : *incoming) {
        if (entry.type == u"table"_s || entry.statement.isEmpty() || isEngineOwn(entry))
            continue;
        if (Result<void> made = store.exec(entry.statement); !made)
            return made;
    }

    for (const QString& mark : {u"application_id"_s, u"user_version"_s}) {
        Result<QSqlQuery> read =
            store.query(u"PRAGMA %1.%2"_s.arg(quoteIdentifier(incomingSchema), mark));
        if (!read)
            return read.failure();
        if (!read->next())
            return store.failure(*read);
        const qlonglong value = read->value(0).toLongLong();
        read = QSqlQuery();
        // A pragma takes no bound value; the number is the engine's own.
        if (Result<void> written = store.exec(u"PRAGMA main.%1 = %2"_s.arg(mark).arg(value));
            !written)
            return written;
    }
    return success();
}

// Replaces the contents of the store file at `storePath` with those of the store file `source`,
// inside the engine's own locking: one connection holds the store for writing (BEGIN IMMEDIATE)
// and makes the change in one transaction, so every other connection, in this program or
// another, sees the store as it was or as `source` has it, never a mix, and no writer can slip a
// change in between. Opening the store first plays back and removes the journal of a program
// that died in the middle of a change, so no such journal can be played into the new contents
// later. `whileHeld` runs once the store is held and before anything changes: other connections
// may still read the store then, and see it as it is. When another connection keeps the store
// for longer than the busy wait, nothing changes and the failure says the store is in use.
Result<void> replaceStoreContents(const QString& storePath, const QString& source,
                                  const std::function<Result<void>()>& whileHeld)
{
    Store store;
    if (Result<void> opened = store.open(storePath); !opened)
        return storeFailure(opened.failure(), storePath);
    // ATTACH cannot run inside a transaction.
    if (Result<void> attached =
            store.exec(u"ATTACH DATABASE ? AS %1"_s.arg(quoteIdentifier(incomingSchema)), {source});
        !attached)
        return attached;
    if (Result<void> held = store.exec(u"BEGIN IMMEDIATE"_s); !held)
        return storeFailure(held.failure(), storePath);

    Result<void> done = whileHeld ? whileHeld() : success();
    if (done)
        done = copyIncomingIntoMain(store);
    // Committing waits, up to the busy wait, for the connections still reading to finish.
    if (done)
        done = store.exec(u"COMMIT"_s);
    if (!done) {
        static_cast<void>(store.exec(u"ROLLBACK"_s));
        return storeFailure(done.failure(), storePath);
    }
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
    if (StoreLocation::isServerText(storePath)) {
        return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
            .filePath(u"backups/"_s + serverStoreName(storePath));
    }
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
    const Result<WorkingFile> temporary = copyToTemporaryFile(storePath, folder);
    if (!temporary)
        return temporary.failure();

    // The first free name of "Office 2026-12-16 1432.dkt", "Office 2026-12-16 1432 (2).dkt", ...
    // The rename never replaces a file, so a name taken meanwhile is skipped, not overwritten.
    const QString name = backupFileName(storePath, made, kind);
    const QString base = name.chopped(backupSuffix.size());
    QString error;
    for (int number = 1; number <= 1000; ++number) {
        const QString candidate = QDir(folder).filePath(
            number == 1 ? name : u"%1 (%2)%3"_s.arg(base, QString::number(number), backupSuffix));
        const NoReplaceRename renamed = renameWithoutReplacing(temporary->path(), candidate, &error);
        if (renamed == NoReplaceRename::Done) {
            syncFileToDisk(candidate);
            return candidate;
        }
        if (renamed == NoReplaceRename::Failed)
            break;
    }
    QFile::remove(temporary->path());
    return Failure{u"The copy could not be given its name: %1"_s.arg(error), folder};
}

Result<QString> backUpStoreToFile(const QString& storePath, const QString& file)
{
    const QFileInfo target(file);
    const bool storeIsFile = !StoreLocation::isServerText(storePath);
    if (storeIsFile && target.exists() &&
        QFileInfo(storePath).canonicalFilePath() == target.canonicalFilePath())
        return Failure{u"The copy cannot replace the store itself."_s, file};
    // The journal and the other files SQLite keeps beside a store belong to it: a copy under such
    // a name would be played back into the store, or taken for its log, at its next opening.
    const QString targetPath =
        QDir(QFileInfo(target.absolutePath()).canonicalFilePath()).filePath(target.fileName());
    const QString storeFile = storeIsFile ? QFileInfo(storePath).canonicalFilePath() : QString();
    for (const QString& suffix : {u"-journal"_s, u"-wal"_s, u"-shm"_s}) {
        if (!storeFile.isEmpty() && targetPath == storeFile + suffix)
            return Failure{u"The copy cannot take the name of a file that the store uses while it "
                           "changes (%1)."_s.arg(target.fileName()),
                           file};
    }
    if (target.isDir())
        return Failure{u"The name is that of a folder."_s, file};
    const bool replacing = target.exists();
    if (replacing) {
        if (const Result<void> isStore = checkStore(file); !isStore) {
            if (isStore.failure().isStoreBusy())
                return storeInUse(file);
            return Failure{u"The file exists and is not a copy of a store, so it is left as it "
                           "is."_s,
                           file};
        }
    }
    if (!target.absoluteDir().exists())
        return Failure{u"The folder does not exist."_s, target.absolutePath()};

    const Result<WorkingFile> temporary = copyToTemporaryFile(storePath, target.absolutePath());
    if (!temporary)
        return temporary.failure();
    // An earlier copy may be open in a window or at another workstation: its contents are
    // replaced under the engine's lock rather than the file renamed away from under them.
    const Result<void> written =
        replacing ? replaceStoreContents(target.absoluteFilePath(), temporary->path(), {})
                  : placeNewFile(temporary->path(), target.absoluteFilePath());
    if (replacing || !written)
        QFile::remove(temporary->path());
    if (!written)
        return written.failure();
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
            if (const Result<OfficeProfileRow> profile = readOfficeProfile(copy))
                entry.office = officeName(*profile);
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

Result<BackupDescription> describeBackup(const QString& path)
{
    if (Result<void> checked = checkBackup(path); !checked)
        return checked.failure();
    BackupDescription description;
    description.path = path;
    static const QRegularExpression named(
        u" (\\d{4}-\\d{2}-\\d{2} \\d{4})(?: (?:%1|%2))?(?: \\(\\d+\\))?\\.dkt$"_s.arg(
            manualLabel, QRegularExpression::escape(beforeRestoreLabel)),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = named.match(QFileInfo(path).fileName());
    if (match.hasMatch())
        description.made = QDateTime::fromString(match.captured(1), dateTimeFormat);
    if (!description.made.isValid())
        description.made = QFileInfo(path).lastModified();
    const Result<std::optional<OfficeProfileRow>> profile = readOfficeProfileFromFile(path);
    if (!profile)
        return profile.failure();
    if (*profile)
        description.office = officeName(**profile);
    return description;
}

QString officeName(const OfficeProfileRow& profile)
{
    return textOrEmpty(profile.fname).trimmed();
}

Result<void> restoreIntoEmptyStore(const QString& backupPath, const QString& location)
{
    if (Result<void> checked = checkBackup(backupPath); !checked)
        return checked;
    return copyStore(backupPath, location);
}

Result<QString> restoreStoreFile(const QString& storePath, const QString& backupPath,
                                 const QDateTime& now)
{
    if (StoreLocation::isServerText(storePath))
        return Failure{u"A store on a database server is restored into an empty database, never "
                       "in place."_s,
                       backupPath};
    if (Result<void> checked = checkBackup(backupPath); !checked)
        return checked.failure();
    if (QFileInfo(storePath).canonicalFilePath() == QFileInfo(backupPath).canonicalFilePath())
        return Failure{u"The copy is the store itself."_s, backupPath};

    // The store as it is, copied while it is held for the restore, so that every change made
    // before the restore is in this copy or in the restored store.
    std::optional<QString> kept;
    const Result<void> replaced =
        replaceStoreContents(storePath, backupPath, [&]() -> Result<void> {
            const Result<QString> made =
                backUpStore(storePath, backupsFolder(storePath), now, BackupKind::BeforeRestore);
            if (!made)
                return made.failure();
            kept = *made;
            return success();
        });
    if (!replaced) {
        if (kept)
            QFile::remove(*kept);
        return replaced.failure();
    }
    return *kept;
}
