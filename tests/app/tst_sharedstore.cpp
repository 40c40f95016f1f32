#include "FailureText.h"
#include "PdfText.h"
#include "StoreFixture.h"
#include "saved/SavedContracts.h"
#include "store/ContractTypeStore.h"
#include "store/ContractTypeTables.h"
#include "store/DemoStore.h"
#include "store/OfficeProfileTable.h"
#include "store/Store.h"
#include "store/StoreCopy.h"
#include "store/StoreFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <algorithm>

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
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CONFIG_HOME"_s, m_fixture->filePath(u"config"_s));
    environment.insert(u"XDG_DATA_HOME"_s, m_fixture->filePath(u"data"_s));
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_fixture->folder());
    process.start(QStringLiteral(QUILLMERE_EXECUTABLE), arguments);
    if (!process.waitForFinished(120000))
        return -1;
    const QByteArray errors = process.readAllStandardError();
    if (!errors.isEmpty())
        qWarning("%s", errors.constData());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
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

QTEST_GUILESS_MAIN(TestSharedStore)
#include "tst_sharedstore.moc"
