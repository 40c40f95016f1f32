#include "FailureText.h"
#include "PdfText.h"
#include "ProgramRun.h"
#include "StoreFixture.h"
#include "authoring/ContractTypes.h"
#include "saved/SavedContracts.h"
#include "store/ContractTypeStore.h"
#include "store/ContractTypeTables.h"
#include "store/DemoStore.h"
#include "store/OfficeProfileTable.h"
#include "store/SavedContractTables.h"
#include "store/Store.h"
#include "store/StoreCopy.h"
#include "store/StoreFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

using namespace Qt::StringLiterals;

// A store shared by several workstations: copying whole stores between a file and a server, and
// two connections working on one store at once. Each test's own store location is a file, or a
// schema on the test server (see TestStores.h).
class TestSharedStore : public QObject, StoreFixtureTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void copiedSampleOfficeGeneratesTheSameContracts();
    void copyGoesBackWhole();
    void copyRefusesATargetThatIsNotEmpty();
    void nameTakenMeanwhileIsRefused();
    void twoProcessesSavingOneName();
    void typeDeletedMeanwhileIsNamed();
    void caseVariantsAddedAtOnce();
    void namesLockHoldsOffAnotherCreate();
    void snapshotReadsOneState();
    void copyRefusesNamesTheTargetCannotKeep();

private:
    int quillmere(const QStringList& arguments);
    QString location() const { return m_fixture->storePath(); }
    DemoFiles m_demo;
};

void TestSharedStore::init()
{
    QVERIFY(setUpFixture(StoreFixture::StoreFile::None));
    QVERIFY(ensureDemoFiles(m_fixture->filePath(u"demo"_s)));
    m_demo = demoFilesIn(m_fixture->filePath(u"demo"_s));
}

void TestSharedStore::cleanup()
{
    tearDownFixture();
}

int TestSharedStore::quillmere(const QStringList& arguments)
{
    const ProgramRun run = runProgram(QStringLiteral(QUILLMERE_EXECUTABLE), arguments,
                                      m_fixture->folder(), programEnvironment(m_fixture->folder()));
    if (!run.err.isEmpty())
        qWarning("%s", qUtf8Printable(run.err));
    return run.status;
}

void TestSharedStore::copiedSampleOfficeGeneratesTheSameContracts()
{
    QCOMPARE(quillmere({u"copy-store"_s, m_demo.storePath, location()}), 0);

    // The same contract for every family, from the file and from the copy.
    QDir folder(m_fixture->folder());
    for (const QString& output : {u"from-file"_s, u"from-copy"_s}) {
        const QString store = output == u"from-file"_s ? m_demo.storePath : location();
        QCOMPARE(
            quillmere({u"generate"_s, u"--store"_s, store, u"--type"_s, u"Enrolment Agreement"_s,
                       u"--answers"_s, u"1,2,1,3"_s, u"--pdf"_s, folder.filePath(output)}),
            0);
    }
    const QStringList files = QDir(folder.filePath(u"from-file"_s)).entryList(QDir::Files);
    QCOMPARE(files.size(), 8);
    QCOMPARE(QDir(folder.filePath(u"from-copy"_s)).entryList(QDir::Files), files);
    for (const QString& file : files) {
        const PdfText original = readPdfTextFile(folder.filePath(u"from-file/"_s + file));
        const PdfText copied = readPdfTextFile(folder.filePath(u"from-copy/"_s + file));
        QVERIFY(original.valid && copied.valid);
        QVERIFY(!original.pages.isEmpty());
        QCOMPARE(copied.pages, original.pages);
    }
}

void TestSharedStore::copyGoesBackWhole()
{
    QVERIFY(copyStore(m_demo.storePath, location()));
    {
        Store shared;
        QVERIFY(shared.open(location()));
        QVERIFY(
            writeSavedContract(shared, {u"Okafor 2025"_s, u"Enrolment Agreement"_s, {1, 2, 1}}));
    }
    const QString back = m_fixture->filePath(u"back.dkt"_s);
    const Result<void> copied = copyStore(location(), back);
    QVERIFY2(copied, failureText(copied).constData());

    Store demo;
    Store copy;
    QVERIFY(demo.open(m_demo.storePath, Store::Access::ReadOnly));
    QVERIFY(copy.open(back, Store::Access::ReadOnly));
    QCOMPARE(readOfficeProfileRow(copy).valueOr(std::nullopt),
             readOfficeProfileRow(demo).valueOr(std::nullopt));
    const QStringList types = listContractTypes(demo).valueOr({});
    QCOMPARE(types.size(), 2);
    QCOMPARE(listContractTypes(copy).valueOr({}), types);
    for (const QString& type : types) {
        const auto rows = contractTypeRows(demo, type);
        QVERIFY(rows && rows->size() > 1);
        QCOMPARE(contractTypeRows(copy, type).valueOr({}), *rows);
    }
    const auto saved = loadSavedContract(copy, u"okafor 2025"_s);
    QVERIFY(saved && *saved);
    QCOMPARE(**saved, (SavedContract{u"Okafor 2025"_s, u"Enrolment Agreement"_s, {1, 2, 1}}));
}

void TestSharedStore::copyRefusesATargetThatIsNotEmpty()
{
    QVERIFY(createStore(location()));
    const Result<void> copied = copyStore(m_demo.storePath, location());
    QVERIFY(!copied);
    QVERIFY2(copied.failure().message.contains(u"already"_s), failureText(copied).constData());

    // The target is as it was: an empty store.
    Store target;
    QVERIFY(target.open(location()));
    QCOMPARE(listContractTypes(target).valueOr({u"unreadable"_s}), QStringList());
    const auto profile = readOfficeProfileRow(target);
    QVERIFY(profile && !*profile);
}

void TestSharedStore::nameTakenMeanwhileIsRefused()
{
    QVERIFY(createStore(location()));
    Store first;
    Store second;
    QVERIFY(first.open(location()));
    QVERIFY(second.open(location()));

    // Both desks find the name free; the first saves; the second must not replace it unasked.
    QCOMPARE(savedContractExists(second, u"Smith"_s).valueOr(true), false);
    QVERIFY(writeSavedContract(first, {u"Smith"_s, u"Fees"_s, {1, 2}}, SavedContractWrite::New));
    const Result<void> late =
        writeSavedContract(second, {u"SMITH"_s, u"Discounts"_s, {3}}, SavedContractWrite::New);
    QVERIFY(!late);
    QVERIFY2(late.failure().isDuplicateKey(), failureText(late).constData());
    QVERIFY(nameJustTakenMessage(u"SMITH"_s).contains(u"was just taken"_s));

    QCOMPARE(savedContractNames(second).valueOr({}), QStringList{u"Smith"_s});
    const auto kept = loadSavedContract(second, u"smith"_s);
    QVERIFY(kept && *kept);
    QCOMPARE(**kept, (SavedContract{u"Smith"_s, u"Fees"_s, {1, 2}}));
}

void TestSharedStore::twoProcessesSavingOneName()
{
    QVERIFY(createStore(location()));
    const QString go = m_fixture->filePath(u"go"_s);
    QProcess desks[2];
    for (int i = 0; i < 2; ++i) {
        desks[i].start(QStringLiteral(SAVE_SAME_NAME),
                       {location(), i == 0 ? u"Smith"_s : u"smith"_s, u"Fees"_s, go});
    }
    // Both have found the name free before either saves.
    for (QProcess& desk : desks) {
        QVERIFY(desk.waitForReadyRead(30000));
        QCOMPARE(desk.readLine().trimmed(), QByteArray("ready"));
    }
    QFile signal(go);
    QVERIFY(signal.open(QIODevice::WriteOnly));
    signal.close();

    QList<int> statuses;
    QStringList said;
    for (QProcess& desk : desks) {
        QVERIFY(desk.waitForFinished(30000));
        statuses << desk.exitCode();
        said << QString::fromUtf8(desk.readAllStandardOutput()).trimmed();
    }
    // Exactly one saved; the other was told the name was just taken.
    std::sort(statuses.begin(), statuses.end());
    QCOMPARE(statuses, (QList<int>{0, 3}));
    QCOMPARE(said.filter(u"was just taken"_s).size(), 1);
    QCOMPARE(said.count(u"saved"_s), 1);
    Store store;
    QVERIFY(store.open(location()));
    QCOMPARE(savedContractNames(store).valueOr({}).size(), 1);
}

void TestSharedStore::typeDeletedMeanwhileIsNamed()
{
    QVERIFY(createStore(location()));
    Store authoring;
    Store generating;
    QVERIFY(authoring.open(location()));
    QVERIFY(generating.open(location()));
    QVERIFY(createContractType(authoring, u"Fees"_s));
    QVERIFY(contractTypeRows(generating, u"Fees"_s));

    QVERIFY(dropContractTypeTable(authoring, u"Fees"_s));
    const auto rows = contractTypeRows(generating, u"Fees"_s);
    QVERIFY(!rows);
    QVERIFY2(rows.failure().isMissingTable(), qPrintable(rows.failure().message));
}

void TestSharedStore::caseVariantsAddedAtOnce()
{
    QVERIFY(createStore(location()));
    for (int round = 0; round < 30; ++round) {
        const QStringList names{u"Holiday Care %1"_s.arg(round), u"HOLIDAY CARE %1"_s.arg(round)};
        // Two desks, each a connection of its own in a thread of its own, press Create together.
        std::atomic<int> ready{0};
        QList<std::optional<QString>> outcomes(2);
        QStringList failures(2);
        const auto desk = [&](int i) {
            Store store;
            if (Result<void> opened = store.open(location()); !opened) {
                failures[i] = opened.failure().message;
                ++ready;
                return;
            }
            ++ready;
            while (ready.load() < 2)
                std::this_thread::yield();
            const Result<std::optional<QString>> added = addContractType(store, names.at(i));
            if (added)
                outcomes[i] = *added;
            else
                failures[i] = added.failure().message;
        };
        std::thread first(desk, 0);
        std::thread second(desk, 1);
        first.join();
        second.join();

        QCOMPARE(failures, QStringList(2));
        // Exactly one made its type; the other was told the name is in use, as Add New Contract
        // tells it of any name in use.
        QCOMPARE(outcomes.count(std::nullopt), 1);
        const int refused = outcomes.at(0) ? 0 : 1;
        Store store;
        QVERIFY(store.open(location()));
        const Result<QStringList> used = namesInUse(store);
        QVERIFY(used);
        const std::optional<QString> inUse =
            validateContractName(names.at(refused), *used, store.dialect());
        QVERIFY(inUse);
        QCOMPARE(outcomes.at(refused), inUse);
        const QStringList types = listContractTypes(store).valueOr({});
        QCOMPARE(types.filter(names.first(), Qt::CaseInsensitive).size(), 1);
    }
}

void TestSharedStore::namesLockHoldsOffAnotherCreate()
{
    QVERIFY(createStore(location()));
    Store first;
    QVERIFY(first.open(location()));
    Store::setBusyWait(300);
    Store second;
    const Result<void> opened = second.open(location());
    Store::setBusyWait(5000);
    QVERIFY(opened);

    // While one desk holds the names, another cannot create a type; afterwards it can.
    {
        StoreTransaction holding(first, TransactionMode::Write);
        QVERIFY(holding.begun());
        QVERIFY(lockNames(first));
        const Result<void> held = createContractType(second, u"Fees"_s);
        QVERIFY(!held);
        QVERIFY2(held.failure().isStoreBusy(), qPrintable(held.failure().message));
    }
    QVERIFY(createContractType(second, u"Fees"_s));
    QCOMPARE(listContractTypes(first).valueOr({}), QStringList{u"Fees"_s});
}

void TestSharedStore::snapshotReadsOneState()
{
    QVERIFY(createStore(location()));
    Store reader;
    QVERIFY(reader.open(location(), Store::Access::ReadOnly));
    Store::setBusyWait(300);
    Store writer;
    const Result<void> opened = writer.open(location());
    Store::setBusyWait(5000);
    QVERIFY(opened);

    {
        StoreTransaction reading(reader, TransactionMode::Snapshot);
        QVERIFY(reading.begun());
        QCOMPARE(savedContractNames(reader).valueOr({u"unreadable"_s}), QStringList());
        const Result<void> written = writeSavedContract(writer, {u"Smith"_s, u"Fees"_s, {1}});
        // A server lets the desk save and keeps it out of the snapshot; a store file keeps the
        // desk from saving while the snapshot reads.
        if (writer.isFile())
            QVERIFY2(!written && written.failure().isStoreBusy(), failureText(written).constData());
        else
            QVERIFY2(written, failureText(written).constData());
        QCOMPARE(savedContractNames(reader).valueOr({u"unreadable"_s}), QStringList());
    }
    QCOMPARE(savedContractNames(reader).valueOr({}).size(), writer.isFile() ? 0 : 1);
}

void TestSharedStore::copyRefusesNamesTheTargetCannotKeep()
{
    // A store file holding what a file keeps apart and a server may not: 64 bytes of Cyrillic
    // (32 letters), and saved contracts told apart only by É and é. Its types "École" and
    // "école" are one name to every lookup; a store file holds them (as an older program could
    // write them), since SQLite folds only A to Z.
    const QString source = m_fixture->filePath(u"source.dkt"_s);
    const QString longName = QString(32, QChar(0x0416));
    QVERIFY(createStoreFile(source));
    {
        Store store;
        QVERIFY(store.open(source));
        QVERIFY(createContractType(store, longName));
        QVERIFY(createContractType(store, u"École"_s));
        QVERIFY(store.exec(u"CREATE TABLE \"école\" (Forder SMALLINT PRIMARY KEY)"_s));
        QVERIFY(writeSavedContract(store, {u"Émile"_s, longName, {1}}, SavedContractWrite::New));
        QVERIFY(writeSavedContract(store, {u"émile"_s, longName, {2}}, SavedContractWrite::New));
    }

    const Result<void> copied = copyStore(source, location());
    QVERIFY(!copied);
    const QString& message = copied.failure().message;
    QVERIFY2(message.contains(u"\"École\", \"école\""_s), qPrintable(message));
    // Only a server cuts long names and takes É and é as one.
    const bool server = testStoresOnServer();
    QCOMPARE(message.contains(u'"' + longName + u"\" takes 64 bytes"_s), server);
    QCOMPARE(message.contains(u"\"Émile\", \"émile\""_s), server);

    // Nothing was written: no file, or a database as empty as before.
    if (!server) {
        QVERIFY(!QFileInfo::exists(location()));
        return;
    }
    Store target;
    QVERIFY(target.open(location()));
    QCOMPARE(target.tableNames().valueOr({u"unreadable"_s}), QStringList());
}

QTEST_GUILESS_MAIN(TestSharedStore)
#include "tst_sharedstore.moc"
