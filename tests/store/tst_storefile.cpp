#include "FailureText.h"
#include "RawStoreAccess.h"
#include "store/ContractTypeTables.h"
#include "store/OfficeProfileTable.h"
#include "store/Store.h"
#include "store/StoreBackup.h"
#include "store/StoreFile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Creating, recognising and listing store files.
class TestStoreFile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void createStoreFileMakesAValidStore();
    void createStoreFileFailures_data();
    void createStoreFileFailures();
    void existingFileIsUntouched();
    void validity_data();
    void validity();
    void listContractTypesLeavesOutSystemAndEngineTables();
    void lockedStoreIsBusyNotInvalid();
    void damagedStoreIsToldAsDamaged_data();
    void damagedStoreIsToldAsDamaged();
    void aNewStoreLeavesNoBuildingFile();
    void anUnfinishedChangeIsUndoneBeforeReading();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }
    void writeFile(const QString& name, const QByteArray& bytes) const;
    // A plain SQLite file with the given tables and nothing else.
    void makeStoreFile(const QString& name, const QStringList& tables) const;

    QTemporaryDir* m_dir = nullptr;
};

void TestStoreFile::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
}

void TestStoreFile::cleanup()
{
    delete m_dir;
    m_dir = nullptr;
}

void TestStoreFile::writeFile(const QString& name, const QByteArray& bytes) const
{
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

void TestStoreFile::makeStoreFile(const QString& name, const QStringList& tables) const
{
    const QString connection = u"make-"_s + name;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connection);
        db.setDatabaseName(path(name));
        QVERIFY(db.open());
        for (const QString& table : tables)
            QVERIFY(QSqlQuery(db).exec(u"CREATE TABLE %1 (x TEXT)"_s.arg(quoteIdentifier(table))));
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

void TestStoreFile::createStoreFileMakesAValidStore()
{
    QVERIFY(createStoreFile(path(u"new.dkt"_s)));
    QVERIFY(isValidStore(path(u"new.dkt"_s)));

    Store store;
    QVERIFY(store.open(path(u"new.dkt"_s)));
    QCOMPARE(listContractTypes(store).valueOr({u"unreadable"_s}), QStringList());
    QCOMPARE(readOfficeProfileRow(store).valueOr(OfficeProfileRow()), std::nullopt);
}

void TestStoreFile::createStoreFileFailures_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<QString>("expected"); // %1 stands for the full path as passed

    QTest::newRow("exists") << u"taken.dkt"_s << u"'%1' already exists"_s;
    QTest::newRow("folder exists") << u"folder"_s << u"'%1' already exists"_s;
    QTest::newRow("star") << u"a*.dkt"_s
                          << u"Filenames cannot contain wildcard characters (ie. * ?)"_s;
    QTest::newRow("question mark")
        << u"what?.dkt"_s << u"Filenames cannot contain wildcard characters (ie. * ?)"_s;
    QTest::newRow("missing folder") << u"nowhere/new.dkt"_s << u"Invalid Path"_s;
    QTest::newRow("folder is a file") << u"taken.dkt/new.dkt"_s << u"Invalid Path"_s;
    QTest::newRow("no file name") << u"folder/"_s << u"'%1' already exists"_s;
    QTest::newRow("no name in missing folder") << u"nowhere/"_s << u"Invalid Filename"_s;
    QTest::newRow("dot dot") << u"folder/.."_s << u"'%1' already exists"_s;
    QTest::newRow("name too long") << QString(300, u'n') << u"Invalid Filename"_s;
}

void TestStoreFile::createStoreFileFailures()
{
    QFETCH(QString, relativePath);
    QFETCH(QString, expected);

    writeFile(u"taken.dkt"_s, "keep me");
    QVERIFY(QDir(m_dir->path()).mkdir(u"folder"_s));
    const QString full = path(relativePath);

    const Result<void> created = createStoreFile(full);
    QVERIFY(!created);
    QCOMPARE(created.failure().message, expected.contains(u"%1"_s) ? expected.arg(full) : expected);
    QCOMPARE(created.failure().file, full);
}

void TestStoreFile::existingFileIsUntouched()
{
    writeFile(u"taken.dkt"_s, "keep me");
    const QDateTime modified = QFileInfo(path(u"taken.dkt"_s)).lastModified();
    QVERIFY(!createStoreFile(path(u"taken.dkt"_s)));

    QFile file(path(u"taken.dkt"_s));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep me"));
    QCOMPARE(QFileInfo(path(u"taken.dkt"_s)).lastModified(), modified);
}

void TestStoreFile::validity_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");

    QTest::newRow("empty path") << QString() << false;
    QTest::newRow("missing file") << u"missing.dkt"_s << false;
    QTest::newRow("folder") << u"folder"_s << false;
    QTest::newRow("text file") << u"text.dkt"_s << false;
    QTest::newRow("zero bytes") << u"empty.dkt"_s << false;
    QTest::newRow("random bytes") << u"random.dkt"_s << false;
    QTest::newRow("lacks Userinfo") << u"noinfo.dkt"_s << false;
    QTest::newRow("lacks ContractDetail") << u"nodetail.dkt"_s << false;
    QTest::newRow("other case") << u"upper.mdb"_s << true;
    QTest::newRow("new store") << u"store.dkt"_s << true;
}

void TestStoreFile::validity()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);

    QVERIFY(QDir(m_dir->path()).mkdir(u"folder"_s));
    writeFile(u"text.dkt"_s, "Fname,Ftype\nSmith,Fees\n");
    writeFile(u"empty.dkt"_s, QByteArray());
    QByteArray random(8192, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char& byte : random)
        byte = char(generator.bounded(256));
    writeFile(u"random.dkt"_s, random);
    makeStoreFile(u"noinfo.dkt"_s, {u"Contracts"_s, u"ContractDetail"_s});
    makeStoreFile(u"nodetail.dkt"_s, {u"Contracts"_s, u"Userinfo"_s, u"Fees"_s});
    makeStoreFile(u"upper.mdb"_s, {u"USERINFO"_s, u"CONTRACTS"_s, u"CONTRACTDETAIL"_s});
    QVERIFY(createStoreFile(path(u"store.dkt"_s)));

    const QString full = name.isEmpty() ? QString() : path(name);
    const QByteArray before = QFileInfo(full).isFile() ? [&] {
        QFile file(full);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }() : QByteArray();

    QCOMPARE(isValidStore(full), valid);
    const Result<void> checked = checkStore(full);
    QCOMPARE(checked.ok(), valid);
    if (!valid) {
        // Why, and which file: never taken for a store that is only in use.
        QVERIFY(!checked.failure().message.isEmpty());
        QCOMPARE(checked.failure().file, full);
        QVERIFY(!checked.failure().isStoreBusy());
    }

    // The check only reads: it neither creates a missing file nor changes an existing one.
    QCOMPARE(QFileInfo::exists(path(u"missing.dkt"_s)), false);
    if (QFileInfo(full).isFile()) {
        QFile file(full);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }
}

void TestStoreFile::listContractTypesLeavesOutSystemAndEngineTables()
{
    makeStoreFile(u"mixed.dkt"_s,
                  {u"USERINFO"_s, u"Contracts"_s, u"contractdetail"_s, u"MSysObjects"_s,
                   u"msysnotes"_s, u"Msys Fees"_s, u"Fees"_s, u"discounts"_s, u"Apple"_s});
    Store store;
    QVERIFY(store.open(path(u"mixed.dkt"_s)));
    // An AUTOINCREMENT column makes the engine add its own table sqlite_sequence.
    QVERIFY(store.exec(u"CREATE TABLE Counter (id INTEGER PRIMARY KEY AUTOINCREMENT)"_s));
    QVERIFY(store.exec(u"INSERT INTO Counter DEFAULT VALUES"_s));
    QCOMPARE(store.tableNames().valueOr({}).size(), 10);

    QCOMPARE(listContractTypes(store).valueOr({}),
             (QStringList{u"Apple"_s, u"Counter"_s, u"discounts"_s, u"Fees"_s, u"Msys Fees"_s,
                          u"msysnotes"_s}));
}

void TestStoreFile::damagedStoreIsToldAsDamaged_data()
{
    QTest::addColumn<qint64>("offset"); // where the damage begins
    QTest::addColumn<bool>("truncate"); // cut the file there, or overwrite a page there
    QTest::newRow("truncated") << qint64(8 * 4096) << true;
    QTest::newRow("page overwritten") << qint64(3 * 4096) << false;
    QTest::newRow("header overwritten") << qint64(0) << false;
}

void TestStoreFile::damagedStoreIsToldAsDamaged()
{
    QFETCH(qint64, offset);
    QFETCH(bool, truncate);

    const QString full = path(u"office.dkt"_s);
    QVERIFY(createStoreFile(full));
    {
        Store store;
        QVERIFY(store.open(full));
        QVERIFY(createContractType(store, u"Fees"_s));
        for (int i = 1; i <= 100; ++i) {
            ContractTypeRow row;
            row.forder = i;
            row.fend = QString(1000, QChar(u'a' + i % 26));
            QVERIFY(writeContractTypeRow(store, u"Fees"_s, row));
        }
    }
    QVERIFY2(checkStore(full), failureText(checkStore(full)).constData());
    QFile file(full);
    QVERIFY(file.size() > 2 * offset);
    if (truncate) {
        QVERIFY(file.resize(offset));
    } else {
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(offset));
        file.write(QByteArray(4096, '\xA5'));
        file.close();
    }

    const Result<void> checked = checkStore(full);
    QVERIFY(!checked);
    QVERIFY2(checked.failure().isDamagedStore(), failureText(checked).constData());
    QVERIFY2(checked.failure().message.startsWith(u"The store file '%1' is damaged: "_s.arg(full)),
             failureText(checked).constData());
    // A copy about to replace the store gets the fuller check, with the same verdict.
    QVERIFY(checkBackup(full).failure().isDamagedStore());
}

void TestStoreFile::aNewStoreLeavesNoBuildingFile()
{
    QVERIFY(createStoreFile(path(u"office.dkt"_s)));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"office.dkt"_s});
}

void TestStoreFile::lockedStoreIsBusyNotInvalid()
{
    const QString file = path(u"store.dkt"_s);
    QVERIFY(createStoreFile(file));
    Store::setBusyWait(50);

    // Another connection holds the write lock, as another program would while it writes.
    Store holder;
    QVERIFY(holder.open(file));
    QVERIFY(holder.exec(u"BEGIN EXCLUSIVE"_s));

    const Result<void> checked = checkStore(file);
    QVERIFY(!checked);
    QVERIFY2(checked.failure().isStoreBusy(), qPrintable(checked.failure().message));
    QCOMPARE(checked.failure().file, file);
    Store reader;
    const Result<void> opened = reader.open(file);
    QVERIFY(!opened);
    QVERIFY(opened.failure().isStoreBusy());

    // Once the lock is gone the same store is valid.
    QVERIFY(holder.exec(u"ROLLBACK"_s));
    QVERIFY2(checkStore(file), failureText(checkStore(file)).constData());
    Store::setBusyWait(5000);
}

void TestStoreFile::anUnfinishedChangeIsUndoneBeforeReading()
{
    // A store as a program leaves it that was killed in the middle of a change: its file with the
    // change half written and the journal that undoes it, which no live program holds. Made by
    // copying both while a change is open, spilled to the file by a one-page cache.
    const QString working = path(u"working.dkt"_s);
    const QString stopped = path(u"stopped.dkt"_s);
    QVERIFY(createStoreFile(working));
    {
        Store store;
        QVERIFY(store.open(working));
        QSqlQuery query(RawStoreAccess::database(store));
        QVERIFY(query.exec(u"PRAGMA cache_size = 1"_s));
        QVERIFY(store.transaction());
        QVERIFY(query.prepare(u"INSERT INTO ContractDetail (ContractName, Question, Response) "
                              "VALUES (?, ?, 1)"_s));
        for (int i = 0; i < 2000; ++i) {
            query.addBindValue(QString(50, u'a'));
            query.addBindValue(i);
            QVERIFY(query.exec());
        }
        QVERIFY(QFile::copy(working, stopped));
        QVERIFY(QFile::copy(working + u"-journal"_s, stopped + u"-journal"_s));
        QVERIFY(store.rollback());
    }
    {
        // What the commands met before: a read-only connection cannot read it at all.
        Store store;
        QVERIFY(!store.open(stopped, Store::Access::ReadOnly) || !store.tableNames());
    }

    // The check before use lets the engine undo the change; the store is then whole and as it
    // was before the change, and read-only connections read it.
    const Result<void> checked = checkStore(stopped);
    QVERIFY2(checked, failureText(checked).constData());
    QVERIFY(!QFileInfo::exists(stopped + u"-journal"_s));
    Store store;
    QVERIFY(store.open(stopped, Store::Access::ReadOnly));
    QSqlQuery query(RawStoreAccess::database(store));
    QVERIFY(query.exec(u"SELECT count(*) FROM ContractDetail"_s) && query.next());
    QCOMPARE(query.value(0).toInt(), 0);
    QVERIFY(query.exec(u"PRAGMA integrity_check"_s) && query.next());
    QCOMPARE(query.value(0).toString(), u"ok"_s);
}

QTEST_GUILESS_MAIN(TestStoreFile)
#include "tst_storefile.moc"
