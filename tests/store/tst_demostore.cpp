/*
 * Checks the demo office that ensureDemoFiles writes into a folder: a valid store with two
 * contract types and an office profile, and an export file whose path the profile holds. The tests
 * get the paths from demoFilesIn and read both files back with the store's and the export's own
 * reading functions. Each test has its own temporary folder, so their order does not matter.
 */
#include "FailureText.h"
#include "generation/ExportFile.h"
#include "store/ContractTypeTables.h"
#include "store/DemoStore.h"
#include "store/OfficeProfileTable.h"
#include "store/Store.h"
#include "store/StoreFile.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestDemoStore : public QObject {
    Q_OBJECT

private slots:
    void createsAWorkingOffice();
    void keepsWhatIsThere();
    void refusesAFolderItCannotUse();
};

void TestDemoStore::createsAWorkingOffice()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"demo"_s);
    const Result<void> made = ensureDemoFiles(folder);
    QVERIFY2(made, failureText(made).constData());
    const DemoFiles files = demoFilesIn(folder);
    QVERIFY(isValidStore(files.storePath));

    Store store;
    QVERIFY(store.open(files.storePath));
    QCOMPARE(listContractTypes(store).valueOr({}),
             (QStringList{u"Enrolment Agreement"_s, u"Fee Change Notice"_s}));
    // A failed read becomes the same empty optional as a missing row, so the check below catches
    // both.
    const std::optional<OfficeProfileRow> office =
        readOfficeProfileRow(store).valueOr(std::nullopt);
    QVERIFY(office);
    QCOMPARE(office->fpath, std::optional(files.exportPath));
    QVERIFY(textOrEmpty(office->identifier).contains(u"<<F2>>"_s));

    // Questions numbered 1..N without gaps, each with a first answer.
    const auto rows = contractTypeRows(store, u"Enrolment Agreement"_s);
    QVERIFY(rows && rows->size() >= 3);
    for (int i = 0; i < rows->size(); ++i) {
        QCOMPARE(rows->at(i).forder, i);
        // Row 0 is the opening row and need not ask anything.
        if (i > 0)
            QVERIFY(rows->at(i).fquests && rows->at(i).fansw[0]);
    }

    const Result<QStringList> lines = readExportLines(files.exportPath);
    QVERIFY(lines);
    QStringList records = *lines;
    records.removeIf([](const QString& line) { return !isRecordLine(line); });
    QCOMPARE(records.size(), 8);
    for (const QString& record : records)
        QCOMPARE(splitExportLine(record).fields.size(), 9);
    QVERIFY(records.join(u'\n').contains(u"Zoë"_s));
}

void TestDemoStore::keepsWhatIsThere()
{
    QTemporaryDir dir;
    QVERIFY(ensureDemoFiles(dir.path()));
    const DemoFiles files = demoFilesIn(dir.path());
    {
        // The inner scope ends this Store before ensureDemoFiles runs a second time on the same
        // folder.
        Store store;
        QVERIFY(store.open(files.storePath));
        QVERIFY(createContractType(store, u"Holiday Care"_s));
    }
    QVERIFY(ensureDemoFiles(dir.path()));
    Store store;
    QVERIFY(store.open(files.storePath));
    QVERIFY(listContractTypes(store).valueOr({}).contains(u"Holiday Care"_s));
}

void TestDemoStore::refusesAFolderItCannotUse()
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(u"file"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A regular file stands where the parent folder would have to be, so the path cannot be
    // created.
    const Result<void> blocked = ensureDemoFiles(dir.filePath(u"file/demo"_s));
    QVERIFY(!blocked);
    QVERIFY(!blocked.failure().message.isEmpty());

    // The folder name alone has 110 characters, so the limit of 100 is passed however short the
    // temporary folder's own path is.
    const QString deep = dir.filePath(QString(110, u'd'));
    const Result<void> tooLong = ensureDemoFiles(deep);
    QVERIFY(!tooLong);
    QVERIFY(tooLong.failure().message.contains(u"100 characters"_s));
    QVERIFY(!QFileInfo::exists(demoFilesIn(deep).storePath));
}

QTEST_GUILESS_MAIN(TestDemoStore)
#include "tst_demostore.moc"
