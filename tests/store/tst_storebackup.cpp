#include "FailureText.h"
#include "RawStoreAccess.h"
#include "TestFiles.h"
#include "store/ContractTypeTables.h"
#include "store/Store.h"
#include "store/StoreBackup.h"
#include "store/StoreFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QDateTime firstCopy(QDate(2026, 12, 16), QTime(14, 32));

// The names of the saved contracts of a store, in the order they were written.
QStringList savedNames(Store& store)
{
    Result<QSqlQuery> query = store.query(u"SELECT Fname FROM Contracts ORDER BY rowid"_s);
    if (!query)
        return {u"<unreadable>"_s};
    QStringList names;
    while (query->next())
        names << query->value(0).toString();
    return names;
}

// "Save first" ... "Save last", as the program store_writer names its saves.
QStringList saveNames(int first, int last)
{
    QStringList names;
    for (int number = first; number <= last; ++number)
        names << u"Save %1"_s.arg(number);
    return names;
}

// What the engine's integrity check says of the store file: "ok" when it finds nothing wrong.
QString integrityOf(const QString& path)
{
    Store store;
    if (const Result<void> opened = store.open(path, Store::Access::ReadOnly); !opened)
        return opened.failure().message;
    Result<QSqlQuery> check = store.query(u"PRAGMA integrity_check"_s);
    if (!check || !check->next())
        return u"<no answer>"_s;
    return check->value(0).toString();
}

// The contract types and saved contracts of the store file at `path`, as one list to compare.
QStringList contentsOf(const QString& path)
{
    Store store;
    if (!store.open(path, Store::Access::ReadOnly))
        return {u"<unreadable>"_s};
    return listContractTypes(store).valueOr({u"<unreadable>"_s}) + QStringList{u"|"_s} +
           savedNames(store);
}

} // namespace

// Backup copies of a store file: made by the engine, consistent while another connection writes,
// named by date and time, pruned, checked and restored.
class TestStoreBackup : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void copyIsConsistentWhileAnotherConnectionWrites();
    void namesCarryTheTimeAndStayUnique();
    void dailyCopyOncePerDayAndTheLastTenKept();
    void listShowsWhatEachCopyHolds();
    void damagedCopyIsRefused_data();
    void damagedCopyIsRefused();
    void restoreReplacesTheStoreAndKeepsItAsItWas();
    void restoreWhileAnotherProgramSaves();
    void restoreAfterAWriterDiedMidChange();
    void storeInUseIsRefusedWithNothingChanged_data();
    void storeInUseIsRefusedWithNothingChanged();
    void namedFileReplacesOnlyAnEarlierCopy();
    void percentSignsInTheStoreNameStayAsTheyAre();
    void serverStoreCopiesAreNamedWithoutSecrets_data();
    void serverStoreCopiesAreNamedWithoutSecrets();

private:
    // Opens the store and adds the contract types and saved contracts named.
    void fill(const QStringList& types, const QStringList& saved);

    QTemporaryDir* m_dir = nullptr;
    QString m_storePath;
    Store m_store;
};

void TestStoreBackup::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    m_storePath = m_dir->filePath(u"office.dkt"_s);
    QVERIFY(createStoreFile(m_storePath));
    QVERIFY(m_store.open(m_storePath));
}

void TestStoreBackup::cleanup()
{
    Store::setBusyWait(5000);
    m_store.close();
    delete m_dir;
    m_dir = nullptr;
}

void TestStoreBackup::fill(const QStringList& types, const QStringList& saved)
{
    for (const QString& type : types)
        QVERIFY(createContractType(m_store, type));
    for (const QString& name : saved) {
        QVERIFY(m_store.query(u"INSERT INTO Contracts (Fname, Ftype) VALUES (?, ?)"_s,
                              {name, types.value(0, u"Fees"_s)}));
    }
}

void TestStoreBackup::copyIsConsistentWhileAnotherConnectionWrites()
{
    fill({u"Fees"_s}, {u"Smith"_s});

    // Another connection is half-way through a change: a row written and a table made, not
    // committed.
    Store writer;
    QVERIFY(writer.open(m_storePath));
    QVERIFY(writer.transaction());
    QVERIFY(writer.query(u"INSERT INTO Contracts (Fname, Ftype) VALUES (?, ?)"_s,
                         {u"Jones"_s, u"Fees"_s}));
    QVERIFY(writer.exec(u"CREATE TABLE Meals (Forder SMALLINT NOT NULL PRIMARY KEY)"_s));

    const Result<QString> copy =
        backUpStore(m_storePath, backupsFolder(m_storePath), firstCopy, BackupKind::Automatic);
    QVERIFY2(copy, failureText(copy).constData());

    // The copy is the committed store: whole, with the file marks, without the open change.
    QVERIFY2(checkBackup(*copy), failureText(checkBackup(*copy)).constData());
    Store opened;
    QVERIFY(opened.open(*copy, Store::Access::ReadOnly));
    QCOMPARE(listContractTypes(opened).valueOr({}), QStringList{u"Fees"_s});
    QCOMPARE(savedNames(opened), QStringList{u"Smith"_s});
    QSqlQuery marks(RawStoreAccess::database(opened));
    QVERIFY(marks.exec(u"PRAGMA application_id"_s) && marks.next());
    QCOMPARE(marks.value(0).toInt(), 0x514C4D52);
    marks = QSqlQuery();
    opened.close();

    // The writer was not disturbed by the copy.
    QVERIFY(writer.commit());
    QCOMPARE(savedNames(m_store), (QStringList{u"Smith"_s, u"Jones"_s}));
}

void TestStoreBackup::namesCarryTheTimeAndStayUnique()
{
    const QString folder = backupsFolder(m_storePath);
    QCOMPARE(folder, m_dir->filePath(u"backups"_s));
    QStringList made;
    for (BackupKind kind : {BackupKind::Automatic, BackupKind::Automatic, BackupKind::Manual,
                            BackupKind::BeforeRestore}) {
        const Result<QString> copy = backUpStore(m_storePath, folder, firstCopy, kind);
        QVERIFY2(copy, failureText(copy).constData());
        made << QFileInfo(*copy).fileName();
    }
    QCOMPARE(made,
             (QStringList{u"office 2026-12-16 1432.dkt"_s, u"office 2026-12-16 1432 (2).dkt"_s,
                          u"office 2026-12-16 1432 manual.dkt"_s,
                          u"office 2026-12-16 1432 before restore.dkt"_s}));
    // No temporary file stays behind.
    QStringList sorted = made;
    sorted.sort();
    QCOMPARE(filesIn(folder), sorted);
}

void TestStoreBackup::dailyCopyOncePerDayAndTheLastTenKept()
{
    const QString folder = backupsFolder(m_storePath);
    // Copies of other kinds and files of other stores are never removed.
    QVERIFY(backUpStore(m_storePath, folder, firstCopy, BackupKind::Manual));
    QVERIFY(backUpStore(m_storePath, folder, firstCopy, BackupKind::BeforeRestore));
    QFile other(QDir(folder).filePath(u"clinic 2026-12-16 1432.dkt"_s));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();

    QStringList kept;
    for (int day = 0; day < 12; ++day) {
        const QDateTime morning = firstCopy.addDays(day);
        const Result<std::optional<QString>> first = makeDailyBackup(m_storePath, morning);
        QVERIFY2(first, failureText(first).constData());
        QVERIFY(first->has_value());
        kept << QFileInfo(**first).fileName();
        QVERIFY(automaticBackupMadeOn(m_storePath, morning.date()));
        // Later the same day: the day's copy exists.
        const Result<std::optional<QString>> again =
            makeDailyBackup(m_storePath, morning.addSecs(3 * 3600));
        QVERIFY(again);
        QCOMPARE(*again, std::nullopt);
    }
    QVERIFY(!automaticBackupMadeOn(m_storePath, firstCopy.date().addDays(12)));

    QStringList expected = kept.mid(2);
    expected << u"clinic 2026-12-16 1432.dkt"_s << u"office 2026-12-16 1432 manual.dkt"_s
             << u"office 2026-12-16 1432 before restore.dkt"_s;
    expected.sort();
    QCOMPARE(filesIn(folder), expected);
    QCOMPARE(kept.constFirst(), u"office 2026-12-16 1432.dkt"_s);
}

void TestStoreBackup::listShowsWhatEachCopyHolds()
{
    const QString folder = backupsFolder(m_storePath);
    fill({u"Fees"_s}, {u"Smith"_s});
    QVERIFY(backUpStore(m_storePath, folder, firstCopy, BackupKind::Automatic));
    fill({u"Meals"_s, u"Outings"_s}, {u"Jones"_s, u"Brown"_s});
    const Result<QString> later =
        backUpStore(m_storePath, folder, firstCopy.addDays(1), BackupKind::Manual);
    QVERIFY(later);
    QFile damaged(QDir(folder).filePath(u"office 2026-12-18 0900.dkt"_s));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(4096, 'x'));
    damaged.close();

    const QList<BackupEntry> entries = listBackups(m_storePath);
    QCOMPARE(entries.size(), 3);
    // Newest first.
    QCOMPARE(entries.at(0).made, QDateTime(QDate(2026, 12, 18), QTime(9, 0)));
    QCOMPARE(entries.at(0).contractTypes, std::nullopt);
    QCOMPARE(entries.at(0).size, qint64(4096));
    QCOMPARE(entries.at(1).path, *later);
    QCOMPARE(entries.at(1).kind, BackupKind::Manual);
    QCOMPARE(entries.at(1).contractTypes, std::optional(3));
    QCOMPARE(entries.at(1).savedContracts, std::optional(3));
    QCOMPARE(entries.at(1).size, QFileInfo(*later).size());
    QCOMPARE(entries.at(2).made, firstCopy);
    QCOMPARE(entries.at(2).kind, BackupKind::Automatic);
    QCOMPARE(entries.at(2).contractTypes, std::optional(1));
    QCOMPARE(entries.at(2).savedContracts, std::optional(1));
}

void TestStoreBackup::damagedCopyIsRefused_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message");

    QTest::newRow("cut short") << u"truncate"_s << u"is damaged"_s;
    QTest::newRow("a page overwritten") << u"overwrite"_s << u"is damaged"_s;
    QTest::newRow("not a database") << u"garbage"_s << u"is damaged"_s;
    QTest::newRow("no system tables")
        << u"foreign"_s << u"it has no table Userinfo, Contracts, ContractDetail"_s;
    QTest::newRow("missing") << u"missing"_s << u"does not exist"_s;
    QTest::newRow("the right tables with other columns")
        << u"columns"_s << u"not a copy of a store: table \"Userinfo\" has no column FName."_s;
}

void TestStoreBackup::damagedCopyIsRefused()
{
    QFETCH(QString, damage);
    QFETCH(QString, message);

    // A copy large enough to span many pages.
    fill({u"Fees"_s}, {});
    ContractTypeRow row;
    StoreTransaction rows(m_store);
    for (int forder = 1; forder <= 200; ++forder) {
        row.forder = forder;
        row.fquests = u"Question %1 %2"_s.arg(QString::number(forder), QString(200, u'q'));
        QVERIFY(writeContractTypeRow(m_store, u"Fees"_s, row));
    }
    QVERIFY(rows.commit());
    const QString copy = m_dir->filePath(u"copy.dkt"_s);
    QVERIFY(backUpStoreToFile(m_storePath, copy));
    QVERIFY(checkBackup(copy));

    QFile file(copy);
    if (damage == u"truncate"_s) {
        QVERIFY(file.resize(file.size() / 2));
    } else if (damage == u"overwrite"_s) {
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(4096 * 3));
        file.write(QByteArray(4096, '\xA5'));
        file.close();
    } else if (damage == u"garbage"_s) {
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(8192, 'x'));
        file.close();
    } else if (damage == u"foreign"_s) {
        QVERIFY(file.remove());
        Store foreign;
        QFile made(copy);
        QVERIFY(made.open(QIODevice::WriteOnly));
        made.close();
        QVERIFY(foreign.open(copy));
        QVERIFY(foreign.exec(u"CREATE TABLE Notes (Text)"_s));
    } else if (damage == u"columns"_s) {
        Store lookAlike;
        QVERIFY(lookAlike.open(copy));
        QVERIFY(lookAlike.exec(u"ALTER TABLE Userinfo RENAME COLUMN FName TO Name"_s));
    } else {
        QVERIFY(file.remove());
    }

    const Result<void> checked = checkBackup(copy);
    QVERIFY(!checked);
    QVERIFY2(checked.failure().message.contains(message), qPrintable(checked.failure().message));

    // Restoring it changes nothing and keeps no copy.
    m_store.close();
    QFile store(m_storePath);
    QVERIFY(store.open(QIODevice::ReadOnly));
    const QByteArray before = store.readAll();
    store.close();
    const Result<QString> restored = restoreStoreFile(m_storePath, copy, firstCopy);
    QVERIFY(!restored);
    QCOMPARE(restored.failure().message, checked.failure().message);
    QVERIFY(store.open(QIODevice::ReadOnly));
    QCOMPARE(store.readAll(), before);
    QVERIFY(!QFileInfo::exists(backupsFolder(m_storePath)));
}

void TestStoreBackup::restoreReplacesTheStoreAndKeepsItAsItWas()
{
    fill({u"Fees"_s}, {u"Smith"_s});
    // An index, a view and a trigger come back as well; the trigger does not fire on the rows
    // the restore copies in.
    for (const QString& statement :
         {u"CREATE TABLE MSysTally (Count INTEGER)"_s, u"INSERT INTO MSysTally VALUES (0)"_s,
          u"CREATE INDEX ByType ON Contracts (Ftype)"_s,
          u"CREATE VIEW Names AS SELECT Fname FROM Contracts"_s,
          u"CREATE TRIGGER Counted AFTER INSERT ON Contracts BEGIN UPDATE MSysTally SET Count = "
          "Count + 1; END"_s})
        QVERIFY(m_store.exec(statement));
    const Result<QString> copy =
        backUpStore(m_storePath, backupsFolder(m_storePath), firstCopy, BackupKind::Automatic);
    QVERIFY(copy);
    fill({u"Meals"_s}, {u"Jones"_s});
    QCOMPARE(restoreStoreFile(m_storePath, m_storePath, firstCopy).failure().message,
             u"The copy is the store itself."_s);

    // The store stays open on this connection, as in another window, through the restore.
    const QDateTime restoring = firstCopy.addDays(1);
    const Result<QString> kept = restoreStoreFile(m_storePath, *copy, restoring);
    QVERIFY2(kept, failureText(kept).constData());
    QCOMPARE(QFileInfo(*kept).fileName(), u"office 2026-12-17 1432 before restore.dkt"_s);

    // The open connection reads the restored store: the file was changed, not replaced.
    QCOMPARE(listContractTypes(m_store).valueOr({}), QStringList{u"Fees"_s});
    QCOMPARE(savedNames(m_store), QStringList{u"Smith"_s});
    QCOMPARE(typesOf(m_storePath), QStringList{u"Fees"_s});
    QVERIFY(checkStore(m_storePath));
    QSqlQuery marks(RawStoreAccess::database(m_store));
    QVERIFY(marks.exec(u"PRAGMA application_id"_s) && marks.next());
    QCOMPARE(marks.value(0).toInt(), 0x514C4D52);
    QVERIFY(
        marks.exec(u"SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE "
                   "type IN ('index', 'view', 'trigger') AND sql IS NOT NULL ORDER BY name)"_s) &&
        marks.next());
    QCOMPARE(marks.value(0).toString(), u"ByType,Counted,Names"_s);
    QVERIFY(marks.exec(u"SELECT Count FROM MSysTally"_s) && marks.next());
    QCOMPARE(marks.value(0).toInt(), 0);
    marks = QSqlQuery();
    QCOMPARE(typesOf(*kept), (QStringList{u"Fees"_s, u"Meals"_s}));
    // The store's folder holds the store and its backups folder, nothing half-made.
    QCOMPARE(filesIn(m_dir->path()), QStringList{u"office.dkt"_s});
    // The copy restored from stays.
    QVERIFY(checkBackup(*copy));
}

void TestStoreBackup::restoreWhileAnotherProgramSaves()
{
    fill({u"Fees"_s}, {u"Smith"_s});
    const Result<QString> copy =
        backUpStore(m_storePath, backupsFolder(m_storePath), firstCopy, BackupKind::Automatic);
    QVERIFY(copy);
    fill({u"Meals"_s}, {u"Jones"_s});

    QProcess saver;
    saver.start(QStringLiteral(STORE_WRITER), {u"saves"_s, m_storePath});
    const auto stop = qScopeGuard([&saver] {
        saver.kill();
        saver.waitForFinished();
    });
    QVERIFY(saver.waitForStarted());
    QList<int> acknowledged; // the numbers of the saves the program was told were done
    const auto awaitSaves = [&](qsizetype count) {
        while (acknowledged.size() < count && saver.state() == QProcess::Running) {
            if (!saver.canReadLine())
                saver.waitForReadyRead(10000);
            while (saver.canReadLine())
                acknowledged << saver.readLine().trimmed().toInt();
        }
        return acknowledged.size() >= count;
    };
    QVERIFY2(awaitSaves(5), saver.readAllStandardError().constData());

    const Result<QString> kept = restoreStoreFile(m_storePath, *copy, firstCopy.addDays(1));
    QVERIFY2(kept, failureText(kept).constData());
    // The saves done before the restore took hold of the store are in the copy of the store as
    // it was, one after another from the first.
    Store keptStore;
    QVERIFY(keptStore.open(*kept, Store::Access::ReadOnly));
    const QStringList before = savedNames(keptStore);
    keptStore.close();
    QCOMPARE(before.mid(0, 2), (QStringList{u"Smith"_s, u"Jones"_s}));
    const int savedBefore = int(before.size() - 2);
    QVERIFY(savedBefore >= 5);
    QCOMPARE(before.mid(2), saveNames(1, savedBefore));

    // Five more saves, all after the restore.
    QVERIFY2(awaitSaves(savedBefore + 5), saver.readAllStandardError().constData());
    QCOMPARE(saver.state(), QProcess::Running);
    saver.kill(); // perhaps in the middle of a save
    saver.waitForFinished();
    while (saver.canReadLine())
        acknowledged << saver.readLine().trimmed().toInt();

    // The restored store is the copy and the saves done after the restore: each acknowledged
    // save is in one of the two stores, and the store is whole.
    QCOMPARE(integrityOf(m_storePath), u"ok"_s);
    QCOMPARE(integrityOf(*kept), u"ok"_s);
    QCOMPARE(acknowledged, [&] {
        QList<int> numbers;
        for (int number = 1; number <= acknowledged.size(); ++number)
            numbers << number;
        return numbers;
    }());
    QCOMPARE(listContractTypes(m_store).valueOr({}), QStringList{u"Fees"_s});
    const QStringList after = savedNames(m_store);
    QCOMPARE(after.value(0), u"Smith"_s);
    const int savedAfter = int(after.size() - 1);
    QCOMPARE(after.mid(1), saveNames(savedBefore + 1, savedBefore + savedAfter));
    QVERIFY(savedBefore + savedAfter >= acknowledged.size());
}

void TestStoreBackup::restoreAfterAWriterDiedMidChange()
{
    fill({u"Fees"_s}, {u"Smith"_s});
    const Result<QString> copy =
        backUpStore(m_storePath, backupsFolder(m_storePath), firstCopy, BackupKind::Automatic);
    QVERIFY(copy);
    fill({u"Meals"_s}, {u"Jones"_s});
    const qint64 size = QFileInfo(m_storePath).size();

    // Another program is killed half-way through a change that it had partly written into the
    // store file, the original pages in its journal.
    QProcess writer;
    writer.start(QStringLiteral(STORE_WRITER), {u"hold"_s, m_storePath});
    const auto stop = qScopeGuard([&writer] {
        writer.kill();
        writer.waitForFinished();
    });
    QVERIFY(writer.waitForReadyRead(30000));
    QCOMPARE(writer.readLine().trimmed(), QByteArray("holding"));
    QVERIFY(QFileInfo(m_storePath).size() > size);
    writer.kill();
    writer.waitForFinished();
    const QString journal = m_storePath + u"-journal"_s;
    QVERIFY(QFileInfo::exists(journal));

    const Result<QString> kept = restoreStoreFile(m_storePath, *copy, firstCopy.addDays(1));
    QVERIFY2(kept, failureText(kept).constData());
    // The change was undone before anything else: the copy of the store as it was holds none of
    // it, and no journal is left to be played into the restored store.
    QVERIFY(!QFileInfo::exists(journal));
    QCOMPARE(integrityOf(m_storePath), u"ok"_s);
    QCOMPARE(contentsOf(m_storePath), (QStringList{u"Fees"_s, u"|"_s, u"Smith"_s}));
    QCOMPARE(integrityOf(*kept), u"ok"_s);
    QCOMPARE(contentsOf(*kept),
             (QStringList{u"Fees"_s, u"Meals"_s, u"|"_s, u"Smith"_s, u"Jones"_s}));
}

void TestStoreBackup::storeInUseIsRefusedWithNothingChanged_data()
{
    QTest::addColumn<bool>("restore");  // else a copy onto an earlier copy (backup --to)
    QTest::addColumn<bool>("changing"); // else reading

    QTest::newRow("restore, another connection changing") << true << true;
    QTest::newRow("restore, another connection reading") << true << false;
    QTest::newRow("copy, another connection changing") << false << true;
    QTest::newRow("copy, another connection reading") << false << false;
}

void TestStoreBackup::storeInUseIsRefusedWithNothingChanged()
{
    QFETCH(bool, restore);
    QFETCH(bool, changing);

    fill({u"Fees"_s}, {u"Smith"_s});
    const QString copy = m_dir->filePath(u"nightly.dkt"_s);
    QVERIFY(backUpStoreToFile(m_storePath, copy));
    fill({u"Meals"_s}, {u"Jones"_s});
    // The file that would be replaced, and what it holds.
    const QString target = restore ? m_storePath : copy;
    const QStringList contents = contentsOf(target);

    Store::setBusyWait(200);
    Store other;
    QVERIFY(other.open(target));
    std::optional<QSqlQuery> reading;
    if (changing) {
        QVERIFY(other.transaction());
        QVERIFY(other.exec(u"INSERT INTO Contracts (Fname, Ftype) VALUES (?, ?)"_s,
                           {u"Brown"_s, u"Fees"_s}));
    } else {
        // A reading stopped half-way keeps its hold on the store.
        Result<QSqlQuery> rows = other.query(u"SELECT Fname FROM Contracts"_s);
        QVERIFY(rows);
        reading = std::move(*rows);
        QVERIFY(reading->next());
    }

    const Result<QString> refused = restore ? restoreStoreFile(m_storePath, copy, firstCopy)
                                            : backUpStoreToFile(m_storePath, copy);
    QVERIFY(!refused);
    QVERIFY(refused.failure().isStoreBusy());
    QVERIFY2(refused.failure().message.startsWith(
                 u"Another window or another workstation is using the store file"_s),
             qPrintable(refused.failure().message));
    QCOMPARE(refused.failure().file, target);

    // Nothing changed, nothing kept, and the other connection goes on undisturbed.
    reading.reset();
    if (changing)
        QVERIFY(other.commit());
    QCOMPARE(contentsOf(target), contents + (changing ? QStringList{u"Brown"_s} : QStringList()));
    QCOMPARE(filesIn(backupsFolder(m_storePath)), QStringList());
    QCOMPARE(filesIn(m_dir->path()), (QStringList{u"nightly.dkt"_s, u"office.dkt"_s}));
}

void TestStoreBackup::namedFileReplacesOnlyAnEarlierCopy()
{
    fill({u"Fees"_s}, {});
    const QString copy = m_dir->filePath(u"nightly.dkt"_s);
    QVERIFY(backUpStoreToFile(m_storePath, copy));
    fill({u"Meals"_s}, {});
    // The earlier copy is open, as in another window: the open connection reads the new copy.
    Store open;
    QVERIFY(open.open(copy));
    const Result<QString> again = backUpStoreToFile(m_storePath, copy);
    QVERIFY2(again, failureText(again).constData());
    QCOMPARE(typesOf(copy), (QStringList{u"Fees"_s, u"Meals"_s}));
    QCOMPARE(listContractTypes(open).valueOr({}), (QStringList{u"Fees"_s, u"Meals"_s}));
    QCOMPARE(filesIn(m_dir->path()), (QStringList{u"nightly.dkt"_s, u"office.dkt"_s}));

    // A file that is no store, and the store itself, are never replaced.
    const QString letter = m_dir->filePath(u"letter.dkt"_s);
    QFile file(letter);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Dear parents");
    file.close();
    QVERIFY(!backUpStoreToFile(m_storePath, letter));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("Dear parents"));
    QVERIFY(!backUpStoreToFile(m_storePath, m_storePath));
    QCOMPARE(typesOf(m_storePath), (QStringList{u"Fees"_s, u"Meals"_s}));

    // Nor is a copy put under the name of a file the store uses while it changes: SQLite would
    // take a copy named office.dkt-journal for the store's own journal and play it back.
    for (const QString& suffix : {u"-journal"_s, u"-wal"_s, u"-shm"_s}) {
        const Result<QString> companion = backUpStoreToFile(m_storePath, m_storePath + suffix);
        QVERIFY2(!companion, qPrintable(suffix));
        QVERIFY2(companion.failure().message.contains(u"uses while it changes"_s),
                 failureText(companion).constData());
        QVERIFY(!QFileInfo::exists(m_storePath + suffix));
    }
    QVERIFY(isValidStore(m_storePath));
    QCOMPARE(typesOf(m_storePath), (QStringList{u"Fees"_s, u"Meals"_s}));
}

void TestStoreBackup::percentSignsInTheStoreNameStayAsTheyAre()
{
    // A name that reads like a format: its copies are named, listed and pruned as any others.
    const QString storePath = m_dir->filePath(u"Office %1 %3.dkt"_s);
    QVERIFY(createStoreFile(storePath));
    const QString folder = backupsFolder(storePath);
    for (int copy = 0; copy < 12; ++copy)
        QVERIFY(backUpStore(storePath, folder, firstCopy, BackupKind::Automatic));
    QCOMPARE(filesIn(folder).size(), 12);
    QVERIFY2(filesIn(folder).contains(u"Office %1 %3 2026-12-16 1432 (12).dkt"_s),
             qPrintable(filesIn(folder).join(u", "_s)));
    QCOMPARE(listBackups(storePath).size(), 12);

    QVERIFY(pruneAutomaticBackups(storePath));
    QStringList kept;
    for (int number = 3; number <= 12; ++number)
        kept << u"Office %1 %3 2026-12-16 1432 ("_s + QString::number(number) + u").dkt"_s;
    kept.sort();
    QCOMPARE(filesIn(folder), kept);
}

void TestStoreBackup::serverStoreCopiesAreNamedWithoutSecrets_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("name"); // of a copy, before its date

    QTest::newRow("host and port") << u"postgresql://office@db.example:5432/officedb"_s
                                   << u"office@db.example_5432_officedb"_s;
    QTest::newRow("socket folder")
        << u"postgresql:///officedb?host=/run/postgresql"_s << u"officedb_host_run_postgresql"_s;
    QTest::newRow("password in the user info")
        << u"postgresql://office:S3cretPW@db/officedb"_s << u"office@db_officedb"_s;
    QTest::newRow("password as a setting")
        << u"postgresql://office@db/officedb?password=S3cretPW"_s << QString();
    QTest::newRow("password hidden in percent signs")
        << u"postgresql://office@db/officedb?sslmode%3Dprefer%20password=S3cretPW"_s << QString();
    QTest::newRow("long address") << u"postgresql://office@db/"_s + QString(120, u'd') << QString();
}

void TestStoreBackup::serverStoreCopiesAreNamedWithoutSecrets()
{
    QFETCH(QString, location);
    QFETCH(QString, name);

    const QString file = backupFileName(location, firstCopy, BackupKind::Manual);
    const QString folder = backupsFolder(location);
    for (const QString& text : {file, folder})
        QVERIFY2(!text.contains(u"S3cret"_s, Qt::CaseInsensitive), qPrintable(text));
    QVERIFY2(file.endsWith(u" 2026-12-16 1432 manual.dkt"_s), qPrintable(file));
    const QString start = file.chopped(u" 2026-12-16 1432 manual.dkt"_s.size());
    if (!name.isEmpty())
        QCOMPARE(start, name);
    // A name every system takes: no folder separators, colons or other reserved characters, not
    // hidden, and short enough beside a date.
    static const QRegularExpression safe(u"^[\\p{L}\\p{N}@_-][\\p{L}\\p{N}@._ -]*$"_s);
    QVERIFY2(safe.match(start).hasMatch(), qPrintable(start));
    QVERIFY2(start.size() <= 60, qPrintable(start));
    QCOMPARE(QFileInfo(folder).fileName(), start);
}

QTEST_GUILESS_MAIN(TestStoreBackup)
#include "tst_storebackup.moc"
