#include "FailureText.h"
#include "RawStoreAccess.h"
#include "TestFiles.h"
#include "store/ContractTypeTables.h"
#include "store/Store.h"
#include "store/StoreBackup.h"
#include "store/StoreFile.h"

#include <QDir>
#include <QFile>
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
    void namedFileReplacesOnlyAnEarlierCopy();
    void percentSignsInTheStoreNameStayAsTheyAre();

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
    const Result<QString> copy =
        backUpStore(m_storePath, backupsFolder(m_storePath), firstCopy, BackupKind::Automatic);
    QVERIFY(copy);
    fill({u"Meals"_s}, {u"Jones"_s});
    m_store.close();

    const QDateTime restoring = firstCopy.addDays(1);
    const Result<QString> kept = restoreStoreFile(m_storePath, *copy, restoring);
    QVERIFY2(kept, failureText(kept).constData());
    QCOMPARE(QFileInfo(*kept).fileName(), u"office 2026-12-17 1432 before restore.dkt"_s);

    QCOMPARE(typesOf(m_storePath), QStringList{u"Fees"_s});
    QVERIFY(checkStore(m_storePath));
    QVERIFY(m_store.open(m_storePath));
    QCOMPARE(savedNames(m_store), QStringList{u"Smith"_s});
    QCOMPARE(typesOf(*kept), (QStringList{u"Fees"_s, u"Meals"_s}));
    // The store's folder holds the store and its backups folder, nothing half-made.
    QCOMPARE(filesIn(m_dir->path()), QStringList{u"office.dkt"_s});
    // The copy restored from stays.
    QVERIFY(checkBackup(*copy));
}

void TestStoreBackup::namedFileReplacesOnlyAnEarlierCopy()
{
    fill({u"Fees"_s}, {});
    const QString copy = m_dir->filePath(u"nightly.dkt"_s);
    QVERIFY(backUpStoreToFile(m_storePath, copy));
    fill({u"Meals"_s}, {});
    const Result<QString> again = backUpStoreToFile(m_storePath, copy);
    QVERIFY2(again, failureText(again).constData());
    QCOMPARE(typesOf(copy), (QStringList{u"Fees"_s, u"Meals"_s}));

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

QTEST_GUILESS_MAIN(TestStoreBackup)
#include "tst_storebackup.moc"
