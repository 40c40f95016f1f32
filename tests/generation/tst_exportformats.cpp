#include "OdtText.h"
#include "PdfText.h"
#include "RawStoreAccess.h"
#include "ScriptedUiServices.h"
#include "StoreFixture.h"
#include "TestFiles.h"
#include "common/AppContext.h"
#include "generation/OdtExport.h"
#include "generation/PdfExport.h"
#include "store/ContractTypeTables.h"
#include "store/OfficeProfileTable.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>

#include <functional>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

using Exporter = ExportReport (*)(Store&, const QString&, const QString&, const QList<Answer>&,
                                  const QStringList&, const QString&, const ExportOptions&);
// The text of an exported file, every line or paragraph on one line of its own.
using ReadBack = QString (*)(const QString& path);

QString pdfTextOf(const QString& path)
{
    return readPdfTextFile(path).lines().join(u'\n');
}

QString odtTextOf(const QString& path)
{
    return readOdtTextFile(path).shownParagraphs().join(u'\n');
}

} // namespace

Q_DECLARE_METATYPE(Exporter)
Q_DECLARE_METATYPE(ReadBack)

// What the two exports, one PDF or one OpenDocument text file per record, have in common: the
// files they will not replace and where a malformed record line ends them.
class TestExportFormats : public QObject, StoreFixtureTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void existingFilesAreNeverReplaced_data();
    void existingFilesAreNeverReplaced();
    void namesThatReadLikeFormatsStayAsTheyAre_data();
    void namesThatReadLikeFormatsStayAsTheyAre();
    void aNameTakenWhileWritingIsNotReplaced_data();
    void aNameTakenWhileWritingIsNotReplaced();
    void aMalformedRecordEndsTheExport_data();
    void aMalformedRecordEndsTheExport();
    void aContractThatWouldFillGigabytesIsRefused_data();
    void aContractThatWouldFillGigabytesIsRefused();

private:
    void addFormats();
    ExportReport exportRecords(const QStringList& lines,
                               const std::function<void(int)>& documentStarted = {});

    QString m_out;
};

void TestExportFormats::init()
{
    QVERIFY(setUpFixture());
    Store& store = m_context->store();
    QVERIFY(writeOfficeProfileRow(store, {u"Little Acorns Child Care"_s, u"1 Market Street"_s,
                                          u"Springfield"_s, u"555 0100"_s, u"export.mrg"_s,
                                          u"<<F2>> <<F1>>"_s}));
    QVERIFY(createContractType(store, u"Fees"_s));
    QSqlQuery query(RawStoreAccess::database(store));
    query.prepare(u"UPDATE Fees SET Fend = ? WHERE Forder = 0"_s);
    query.addBindValue(u"This agreement is made with <<F2>> <<F1>>.\r\nChild: <<F3>>"_s);
    QVERIFY(query.exec());
    query.prepare(u"INSERT INTO Fees (Forder, Fquests, Fansw1, Ftext1, Fend) "
                  "VALUES (1, ?, ?, ?, ?)"_s);
    for (const QString& value : {u"Days?"_s, u"Five"_s, u"The child attends five days a week."_s,
                                 u"Fees are due each Monday."_s})
        query.addBindValue(value);
    QVERIFY(query.exec());

    m_context->setExportConfigured(true);
    m_out = m_fixture->filePath(u"out"_s);
    QVERIFY(QDir().mkpath(m_out));
}

void TestExportFormats::cleanup()
{
    tearDownFixture();
}

void TestExportFormats::addFormats()
{
    QTest::addColumn<Exporter>("exporter");
    QTest::addColumn<ReadBack>("readBack");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("PDF") << Exporter(&exportContractsToPdf) << ReadBack(&pdfTextOf) << u".pdf"_s;
    QTest::newRow("ODT") << Exporter(&exportContractsToOdt) << ReadBack(&odtTextOf) << u".odt"_s;
}

ExportReport TestExportFormats::exportRecords(const QStringList& lines,
                                              const std::function<void(int)>& documentStarted)
{
    QFETCH(Exporter, exporter);
    ExportOptions options;
    options.documentStarted = documentStarted;
    options.today = QDate(2031, 7, 19);
    options.fillFields = m_context->exportConfigured();
    return exporter(m_context->store(), m_out, u"Fees"_s, {1}, lines, u"<<F2>> <<F1>>"_s, options);
}

void TestExportFormats::existingFilesAreNeverReplaced_data()
{
    addFormats();
}

void TestExportFormats::existingFilesAreNeverReplaced()
{
    QFETCH(ReadBack, readBack);
    QFETCH(QString, suffix);
    QFile existing(QDir(m_out).filePath(u"Fees - Jane Smith"_s + suffix));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("an earlier export");
    existing.close();

    // Two records that identify alike get numbered names too, each file its own record's.
    const ExportReport report = exportRecords({u"Smith,Jane,Ava"_s, u"Smith,Jane,Mia"_s});
    QVERIFY(report.outcome);
    QCOMPARE(filesIn(m_out),
             (QStringList{u"Fees - Jane Smith (2)"_s + suffix, u"Fees - Jane Smith (3)"_s + suffix,
                          u"Fees - Jane Smith"_s + suffix}));
    QCOMPARE(report.files.size(), 2);
    QVERIFY(readBack(report.files.at(0)).contains(u"Child: Ava"_s));
    QVERIFY(readBack(report.files.at(1)).contains(u"Child: Mia"_s));
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("an earlier export"));
}

void TestExportFormats::namesThatReadLikeFormatsStayAsTheyAre_data()
{
    addFormats();
}

void TestExportFormats::namesThatReadLikeFormatsStayAsTheyAre()
{
    QFETCH(QString, suffix);
    // Two records identified alike as "%1 %2": the second is numbered, and neither name is read
    // as a format.
    const ExportReport report = exportRecords({u"%2,%1,Ava"_s, u"%2,%1,Mia"_s});
    QVERIFY(report.outcome);
    QCOMPARE(filesIn(m_out),
             (QStringList{u"Fees - %1 %2 (2)"_s + suffix, u"Fees - %1 %2"_s + suffix}));
}

void TestExportFormats::aNameTakenWhileWritingIsNotReplaced_data()
{
    addFormats();
}

void TestExportFormats::aNameTakenWhileWritingIsNotReplaced()
{
    QFETCH(ReadBack, readBack);
    QFETCH(QString, suffix);
    // Another run puts a file under the chosen name while the contract is being written.
    const QString taken = QDir(m_out).filePath(u"Fees - Jane Smith"_s + suffix);
    const ExportReport report = exportRecords({u"Smith,Jane,Ava"_s}, [&](int) {
        QFile other(taken);
        QVERIFY(other.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        other.write("another run's contract");
    });
    QVERIFY(report.outcome);
    QCOMPARE(report.files, QStringList{QDir(m_out).filePath(u"Fees - Jane Smith (2)"_s + suffix)});
    QVERIFY(readBack(report.files.at(0)).contains(u"Child: Ava"_s));
    QFile other(taken);
    QVERIFY(other.open(QIODevice::ReadOnly));
    QCOMPARE(other.readAll(), QByteArray("another run's contract"));
    // Nothing else: no temporary file stays behind.
    QCOMPARE(filesIn(m_out),
             (QStringList{u"Fees - Jane Smith (2)"_s + suffix, u"Fees - Jane Smith"_s + suffix}));
}

void TestExportFormats::aMalformedRecordEndsTheExport_data()
{
    addFormats();
}

void TestExportFormats::aMalformedRecordEndsTheExport()
{
    QFETCH(ReadBack, readBack);
    // The second record holds a lone-quote field: as in a generation run, its own contract is
    // still written, without its fields, and no record after it.
    const ExportReport report =
        exportRecords({u"Smith,Jane,Ava"_s, u"Brown,Tom,\""_s, u"Nguyen,Lan,Mai"_s});
    QVERIFY(report.outcome);
    QVERIFY(report.malformedRecord);
    QCOMPARE(report.files.size(), 2);
    QCOMPARE(filesIn(m_out).size(), 2);
    QVERIFY(readBack(report.files.at(0)).contains(u"Child: Ava"_s));
    QVERIFY(readBack(report.files.at(1)).contains(u"This agreement is made with  ."_s));
    // The export shows nothing and leaves the program's setting to its caller.
    QVERIFY(m_ui->messages.isEmpty());
    QVERIFY(m_context->exportConfigured());
}

void TestExportFormats::aContractThatWouldFillGigabytesIsRefused_data()
{
    addFormats();
}

void TestExportFormats::aContractThatWouldFillGigabytesIsRefused()
{
    // 100,000 placeholders of a 10,000-character field: a billion characters, gigabytes of
    // memory and minutes of work were it made.
    QSqlQuery query(RawStoreAccess::database(m_context->store()));
    query.prepare(u"UPDATE Fees SET Ftext1 = ? WHERE Forder = 1"_s);
    query.addBindValue(u"<<F3>>"_s.repeated(100'000));
    QVERIFY(query.exec());

    const ExportReport report = exportRecords({u"Smith,Jane,"_s + QString(10'000, u'x')});
    QVERIFY(!report.outcome);
    QVERIFY2(report.outcome.failure().message.contains(u"type \"Fees\" for record 1"_s),
             qPrintable(report.outcome.failure().message));
    QVERIFY(report.files.isEmpty());
    QCOMPARE(filesIn(m_out), QStringList());

    // Memory stayed far below what the contract would have taken.
    rusage usage{};
    QCOMPARE(getrusage(RUSAGE_SELF, &usage), 0);
    const long megabytes = usage.ru_maxrss / 1024;
    QVERIFY2(megabytes < 600, qPrintable(QString::number(megabytes)));
}

QTEST_MAIN(TestExportFormats)
#include "tst_exportformats.moc"
