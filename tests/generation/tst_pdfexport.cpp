#include "PdfText.h"
#include "ScriptedUiServices.h"
#include "StoreFixture.h"
#include "generation/ExportFile.h"
#include "generation/ParallelPdfExport.h"
#include "generation/PdfExport.h"
#include "shell/AppContext.h"
#include "shell/ProgressReporter.h"

#include <QDir>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QDate today(2031, 7, 19);
const QString officeName = u"Little Acorns Child Care"_s;

QStringList dateTexts()
{
    return {QLocale().toString(today, QLocale::ShortFormat),
            QLocale::system().toString(today, QLocale::ShortFormat)};
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QStringList fileNames(const QStringList& paths)
{
    QStringList names;
    for (const QString& path : paths)
        names << QFileInfo(path).fileName();
    return names;
}

// A PDF file's bytes with the moments of writing blanked out, the only thing that may differ
// between two files of the same contract.
QByteArray withoutDates(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromLatin1(file.readAll());
    text.replace(QRegularExpression(u"D:\\d{14}[^)]*"_s), u"D:"_s);
    text.replace(QRegularExpression(u"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[^<\"]*"_s), u"T"_s);
    return text.toLatin1();
}

// Answer text long enough to take each contract over two pages, with fields of its record.
QString longAnswerText()
{
    QStringList clauses;
    for (int i = 1; i <= 70; ++i) {
        clauses << u"%1. <<F2>> <<F1>> agrees that the fees of every booked day are charged, "
                   "public holidays and days of absence included, and paid within a week."_s.arg(i);
    }
    return clauses.join(u"\r\n"_s);
}

} // namespace

class TestPdfExport : public QObject, StoreFixtureTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fileBaseName_data();
    void fileBaseName();
    void documentName();
    void onePdfPerRecord();
    void existingFilesAreNeverReplaced();
    void aMalformedRecordEndsTheExport();
    void missingFolder();
    void aFileAppearsOnlyWhenComplete();
    void aFailedDocumentLeavesNothing();
    void severalWorkersWriteTheSameFiles_data();
    void severalWorkersWriteTheSameFiles();
    void stoppingLeavesOnlyWholeFiles();

private:
    PdfExportReport exportRecords(const QStringList& lines);
    void useLongAnswer();

    QString m_out;
};

void TestPdfExport::init()
{
    QVERIFY(setUpFixture());
    Store& store = m_context->storeDb();
    QVERIFY(store.writeUserInfo({officeName, u"1 Market Street"_s, u"Springfield"_s, u"555 0100"_s,
                                 u"export.mrg"_s, u"<<F2>> <<F1>>"_s}));
    QVERIFY(store.createContractType(u"Fees"_s));
    QSqlQuery query(store.database());
    query.prepare(u"UPDATE Fees SET Fend = ? WHERE Forder = 0"_s);
    query.addBindValue(u"This agreement is made with <<F2>> <<F1>>."_s);
    QVERIFY(query.exec());
    query.prepare(
        u"INSERT INTO Fees (Forder, Fquests, Fansw1, Ftext1, Fend) VALUES (1, ?, ?, ?, ?)"_s);
    query.addBindValue(u"Days?"_s);
    query.addBindValue(u"Five"_s);
    query.addBindValue(u"The child attends five days a week."_s);
    query.addBindValue(u"Fees are due each Monday."_s);
    QVERIFY(query.exec());

    m_context->setExportConfigured(true);
    m_context->setClock([] { return today; });
    m_out = m_fixture->filePath(u"out"_s);
    QVERIFY(QDir().mkpath(m_out));
}

void TestPdfExport::cleanup()
{
    tearDownFixture();
}

PdfExportReport TestPdfExport::exportRecords(const QStringList& lines)
{
    return exportContractsToPdf(*m_context, m_out, u"Fees"_s, {1}, lines, u"<<F2>> <<F1>>"_s);
}

void TestPdfExport::fileBaseName_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("identification");
    QTest::addColumn<QString>("expected");

    QTest::newRow("type and record") << u"Fees"_s << u"Jane Smith"_s << u"Fees - Jane Smith"_s;
    QTest::newRow("blank identification") << u"Fees"_s << u" "_s << u"Fees"_s;
    QTest::newRow("path separators")
        << u"Fees"_s << u"../../etc/passwd"_s << u"Fees - etc passwd"_s;
    QTest::newRow("backslashes and drive") << u"C:\\Fees"_s << u"a\\b"_s << u"C Fees - a b"_s;
    QTest::newRow("refused characters") << u"Fees"_s << u"<a>|\"b\"?*"_s << u"Fees - a b"_s;
    QTest::newRow("control characters")
        << u"Fees"_s << u"Jane\tSmith\r\n"_s << u"Fees - Jane Smith"_s;
    QTest::newRow("trailing dots and blanks")
        << u"Fees"_s << u"Smith Ltd. . "_s << u"Fees - Smith Ltd"_s;
    QTest::newRow("leading dots") << u".."_s << u".hidden"_s << u"hidden"_s;
    QTest::newRow("nothing usable") << u"/"_s << u"?"_s << u"Contract"_s;
    QTest::newRow("device name") << u"CON"_s << QString() << u"_CON"_s;
    QTest::newRow("device name with extension") << u"lpt1.txt"_s << QString() << u"_lpt1.txt"_s;
    QTest::newRow("not a device name") << u"CONTRACT"_s << QString() << u"CONTRACT"_s;
    QTest::newRow("accented letters kept")
        << u"Frais"_s << u"Zoë Ørsted"_s << u"Frais - Zoë Ørsted"_s;
}

void TestPdfExport::fileBaseName()
{
    QFETCH(QString, type);
    QFETCH(QString, identification);
    QFETCH(QString, expected);
    QCOMPARE(pdfFileBaseName(type, identification), expected);
}

void TestPdfExport::documentName()
{
    QCOMPARE(contractDocumentName(u"Fees"_s, u" Jane  Smith "_s), u"Fees - Jane Smith"_s);
    QCOMPARE(contractDocumentName(u"Fees"_s, u" "_s), u"Fees"_s);

    // Overlong names are cut on a character boundary and stay within the file system's limit.
    const QString longName = pdfFileBaseName(u"Fees"_s, QString(150, u'é') + u"😀😀😀"_s);
    QVERIFY(longName.toUtf8().size() <= 200);
    QVERIFY(longName.startsWith(u"Fees - éé"_s));
    QVERIFY(!longName.back().isHighSurrogate());
    const QString emoji = pdfFileBaseName(u"F"_s, u"x😀"_s.repeated(80));
    QVERIFY(emoji.toUtf8().size() <= 200);
    QCOMPARE(QString::fromUtf8(emoji.toUtf8()), emoji);
}

void TestPdfExport::onePdfPerRecord()
{
    const QStringList lines{u"Smith,Jane"_s, u"Brown,Tom"_s, u"Nguyen,Lan"_s};
    const PdfExportReport report = exportRecords(lines);
    QVERIFY2(report.outcome,
             qPrintable(report.outcome ? QString() : report.outcome.failure().message));
    QCOMPARE(report.files.size(), 3);
    QCOMPARE(filesIn(m_out), (QStringList{u"Fees - Jane Smith.pdf"_s, u"Fees - Lan Nguyen.pdf"_s,
                                          u"Fees - Tom Brown.pdf"_s}));

    const QStringList names{u"Jane Smith"_s, u"Tom Brown"_s, u"Lan Nguyen"_s};
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QCOMPARE(QFileInfo(report.files.at(i)).fileName(), u"Fees - %1.pdf"_s.arg(names.at(i)));
        const PdfText pdf = readPdfTextFile(report.files.at(i));
        QVERIFY(pdf.valid);
        QCOMPARE(pdf.title, u"Fees - "_s + names.at(i));
        const QStringList text = pdf.lines();
        QCOMPARE(text.value(0), officeName);
        QVERIFY(text.contains(u"AGREEMENT"_s));
        QVERIFY2(text.contains(u"This agreement is made with %1."_s.arg(names.at(i))),
                 qPrintable(text.join(u" | "_s)));
        QVERIFY(text.contains(u"The child attends five days a week."_s));
        QVERIFY2(dateTexts().contains(text.constLast()), qPrintable(text.constLast()));
    }
    QVERIFY(m_ui->messages.isEmpty());
}

void TestPdfExport::existingFilesAreNeverReplaced()
{
    QFile existing(QDir(m_out).filePath(u"Fees - Jane Smith.pdf"_s));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("an earlier export");
    existing.close();

    // Two records that identify alike get numbered names too.
    const PdfExportReport report = exportRecords({u"Smith,Jane,first"_s, u"Smith,Jane,second"_s});
    QVERIFY(report.outcome);
    QCOMPARE(filesIn(m_out),
             (QStringList{u"Fees - Jane Smith (2).pdf"_s, u"Fees - Jane Smith (3).pdf"_s,
                          u"Fees - Jane Smith.pdf"_s}));
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("an earlier export"));
}

void TestPdfExport::aMalformedRecordEndsTheExport()
{
    // The second record holds a lone-quote field: its contract is still laid out, then the run
    // stops as printing does, and the third record is not written.
    const PdfExportReport report =
        exportRecords({u"Smith,Jane"_s, u"Brown,Tom,\""_s, u"Nguyen,Lan"_s});
    QVERIFY(report.outcome);
    QCOMPARE(report.files.size(), 2);
    QCOMPARE(m_ui->messageTexts(), QStringList{malformedRecordMessage()});
    QVERIFY(!m_context->exportConfigured());
}

void TestPdfExport::missingFolder()
{
    const QString missing = m_fixture->filePath(u"nowhere"_s);
    const PdfExportReport report =
        exportContractsToPdf(*m_context, missing, u"Fees"_s, {1}, {u"Smith,Jane"_s}, QString());
    QVERIFY(!report.outcome);
    QVERIFY(report.outcome.failure().message.contains(QDir::toNativeSeparators(missing)));
    QVERIFY(report.files.isEmpty());
    QVERIFY(!QFileInfo::exists(missing));
}

void TestPdfExport::aFileAppearsOnlyWhenComplete()
{
    PdfExportSink sink(m_out, {u"Fees - Jane Smith"_s}, u"Fees"_s, defaultPdfPageLayout());
    const QString path = QDir(m_out).filePath(u"Fees - Jane Smith.pdf"_s);
    {
        DocumentSurface surface(defaultPdfPageLayout(), sink);
        surface.setCurrentX(300);
        surface.setCurrentY(300);
        surface.printLine(u"Half a contract"_s);
        QVERIFY(!QFileInfo::exists(path));
        surface.endDocument();
        QVERIFY(surface.outcome());
    }
    QCOMPARE(sink.files(), QStringList{path});
    QCOMPARE(readPdfTextFile(path).lines(), QStringList{u"Half a contract"_s});
    QCOMPARE(filesIn(m_out), QStringList{u"Fees - Jane Smith.pdf"_s});
}

void TestPdfExport::aFailedDocumentLeavesNothing()
{
    // The second name leads into a folder that does not exist, so its file cannot be made.
    PdfExportSink sink(m_out, {u"one"_s, u"missing/two"_s, u"three"_s}, u"Fees"_s,
                       defaultPdfPageLayout());
    DocumentSurface surface(defaultPdfPageLayout(), sink);
    for (int document = 0; document < 3; ++document) {
        surface.printLine(u"Contract %1"_s.arg(document + 1));
        surface.endDocument();
    }
    QVERIFY(!surface.outcome());
    QVERIFY(surface.outcome().failure().message.contains(u"two.pdf"_s));
    QCOMPARE(surface.outcome().failure().file, QDir(m_out).filePath(u"missing/two.pdf"_s));
    QCOMPARE(sink.files(), QStringList{QDir(m_out).filePath(u"one.pdf"_s)});
    // No half-written or temporary file is left behind.
    QCOMPARE(filesIn(m_out), QStringList{u"one.pdf"_s});
}

void TestPdfExport::useLongAnswer()
{
    QSqlQuery query(m_context->storeDb().database());
    query.prepare(u"UPDATE Fees SET Ftext1 = ? WHERE Forder = 1"_s);
    query.addBindValue(longAnswerText());
    QVERIFY(query.exec());
}

void TestPdfExport::severalWorkersWriteTheSameFiles_data()
{
    QTest::addColumn<int>("workers");
    QTest::addColumn<QStringList>("lines");

    QStringList families;
    for (int i = 1; i <= 9; ++i)
        families << u"Family%1,Child%1,\"%1 Long Road\""_s.arg(i);
    // Names already taken in the folder or by an earlier record are numbered.
    families.insert(3, u"Smith,Jane"_s);
    families.insert(6, u"SMITH,JANE,again"_s);
    QTest::newRow("two workers") << 2 << families;
    QTest::newRow("more workers than records") << 5 << QStringList{u"Smith,Jane"_s, u"Brown,Tom"_s};
    // The export ends after the malformed record, which is written without its fields.
    QStringList malformed = families;
    malformed.insert(5, u"Brown,\",Tom"_s);
    QTest::newRow("a malformed record") << 3 << malformed;
}

void TestPdfExport::severalWorkersWriteTheSameFiles()
{
    QFETCH(int, workers);
    QFETCH(QStringList, lines);
    useLongAnswer();
    const QString single = m_fixture->filePath(u"single"_s);
    const QString parallel = m_fixture->filePath(u"parallel"_s);
    for (const QString& folder : {single, parallel}) {
        QVERIFY(QDir().mkpath(folder));
        QFile existing(QDir(folder).filePath(u"Fees - Jane Smith.pdf"_s));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("an earlier export");
    }

    const PdfExportReport expected =
        exportContractsToPdf(*m_context, single, u"Fees"_s, {1}, lines, u"<<F2>> <<F1>>"_s);
    QVERIFY(expected.outcome);
    const QStringList expectedMessages = m_ui->messageTexts();
    const bool expectedConfigured = m_context->exportConfigured();
    m_ui->messages.clear();
    m_context->setExportConfigured(true);

    QList<int> written;
    PdfExportRun run;
    run.workers = workers;
    run.documentWritten = [&](int record, const QString&) { written << record; };
    const PdfExportReport report = exportContractsInParallel(*m_context, parallel, u"Fees"_s, {1},
                                                             lines, u"<<F2>> <<F1>>"_s, run);
    QVERIFY(report.outcome);
    QVERIFY(!report.stopped);
    QCOMPARE(m_ui->messageTexts(), expectedMessages);
    QCOMPARE(m_context->exportConfigured(), expectedConfigured);

    QCOMPARE(fileNames(report.files), fileNames(expected.files));
    QCOMPARE(filesIn(parallel), filesIn(single));
    QCOMPARE(written.size(), report.files.size());
    for (qsizetype i = 0; i < written.size(); ++i)
        QCOMPARE(written.at(i), int(i));
    for (qsizetype i = 0; i < report.files.size(); ++i) {
        const PdfText one = readPdfTextFile(expected.files.at(i));
        const PdfText several = readPdfTextFile(report.files.at(i));
        QVERIFY(several.valid);
        QCOMPARE(several.title, one.title);
        QVERIFY(one.pages.size() >= 2);
        QCOMPARE(several.pages, one.pages);
        QCOMPARE(withoutDates(report.files.at(i)), withoutDates(expected.files.at(i)));
    }
}

void TestPdfExport::stoppingLeavesOnlyWholeFiles()
{
    useLongAnswer();
    QStringList lines;
    for (int i = 1; i <= 30; ++i)
        lines << u"Family%1,Child%1"_s.arg(i);

    m_ui->cancelAtStep = 2;
    const std::unique_ptr<ProgressReporter> progress = m_ui->showProgress(u"Export PDF"_s, 30);
    PdfExportRun run;
    run.workers = 2;
    run.documentStarted = [&](int record) { progress->setStep(record, QString::number(record)); };
    run.stopRequested = [&] { return progress->stopRequested(); };
    const PdfExportReport report = exportContractsInParallel(*m_context, m_out, u"Fees"_s, {1},
                                                             lines, u"<<F2>> <<F1>>"_s, run);
    QVERIFY(report.outcome);
    QVERIFY(report.stopped);
    QVERIFY2(report.files.size() >= 3 && report.files.size() < lines.size(),
             qPrintable(QString::number(report.files.size())));

    // The files are those of the first records, each complete, and nothing else is left.
    QStringList names = fileNames(report.files);
    for (qsizetype i = 0; i < names.size(); ++i)
        QCOMPARE(names.at(i), u"Fees - Child%1 Family%1.pdf"_s.arg(i + 1));
    names.sort();
    QCOMPARE(filesIn(m_out), names);
    for (const QString& file : report.files) {
        const PdfText pdf = readPdfTextFile(file);
        QVERIFY(pdf.valid);
        QVERIFY2(dateTexts().contains(pdf.lines().constLast()), qPrintable(file));
    }
}

QTEST_MAIN(TestPdfExport)
#include "tst_pdfexport.moc"
