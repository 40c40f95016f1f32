/*
 * Exports contracts to OpenDocument text files and reads them back to compare paragraphs,
 * formatting, file names and words. Before each test, init() builds a store with the contract type
 * Fees, whose one question has two answers, and exportRecords() then exports with the second
 * answer into m_out. paragraphs() goes around the store and hands pieces of text straight to
 * contractDocument() and writeOdtFile(). The last test converts an exported file to PDF with
 * LibreOffice and expects the same words as in the program's own PDF export.
 */
#include "OdtText.h"
#include "RawStoreAccess.h"
#include "ScriptedUiServices.h"
#include "StoreFixture.h"
#include "TestFiles.h"
#include "common/AppContext.h"
#include "generation/ExportFile.h"
#include "generation/OdtExport.h"
#include "generation/PdfExport.h"
#include "store/ContractTypeTables.h"
#include "store/OfficeProfileTable.h"

#include <QDir>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// The context's clock is set to this day, so the date that closes each contract can be foretold.
const QDate today(2031, 7, 19);
const QString officeName = u"Little Acorns Child Care"_s;
// The seven paragraphs expected before a contract's own text. The tests also use header.size() as
// the index of the first body paragraph, so a change of the header must be made here as well.
const QStringList header{officeName,  u"1 Market Street"_s, u"Springfield"_s, u"555 0100"_s,
                         u"[rule]"_s, u"AGREEMENT"_s,       u"[rule]"_s};

// The words of a PDF file as pdftotext reads them.
QStringList pdfWords(const QString& path)
{
    // The final "-" sends the text to standard output. If the tool cannot run, the result is an
    // empty list and not an error.
    QProcess process;
    process.start(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, path, u"-"_s});
    process.waitForFinished(60000);
    // Splitting at runs of white space drops line and page breaks, so two PDF files with different
    // line breaks still give equal lists.
    return QString::fromUtf8(process.readAllStandardOutput())
        .split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
}

} // namespace

// QObject must stay the first base class, because moc requires it; the fixture's members come from
// the second.
class TestOdtExport : public QObject, StoreFixtureTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void oneFilePerRecord();
    void paragraphs_data();
    void paragraphs();
    void sameWordsAsThePdf();

private:
    // The date and the export file setting of the program's context, as the window passes them.
    ExportOptions exportOptions() const;
    ExportReport exportRecords(const QStringList& lines);

    QString m_out;
};

void TestOdtExport::initTestCase()
{
    // Qt Test runs none of the tests when initTestCase() fails, so a missing tool shows up once
    // and with its reason.
    QVERIFY2(!QStandardPaths::findExecutable(u"unzip"_s).isEmpty(),
             "unzip is needed to read the OpenDocument files back");
}

void TestOdtExport::init()
{
    QVERIFY(setUpFixture());
    Store& store = m_context->store();
    QVERIFY(writeOfficeProfileRow(store, {officeName, u"1 Market Street"_s, u"Springfield"_s,
                                          u"555 0100"_s, u"export.mrg"_s, u"<<F2>> <<F1>>"_s}));
    QVERIFY(createContractType(store, u"Fees"_s));
    QSqlQuery query(RawStoreAccess::database(store));
    // For the record "Smith,Jane,Ava" this gives three paragraphs: the sentence with Jane Smith,
    // an empty one from the doubled CR LF, and "Child:", a tab and "Ava".
    query.prepare(u"UPDATE Fees SET Fend = ? WHERE Forder = 0"_s);
    query.addBindValue(u"This agreement is made with <<F2>> <<F1>>.\r\n\r\nChild:\t<<F3>>"_s);
    QVERIFY(query.exec());
    query.prepare(u"INSERT INTO Fees (Forder, Fquests, Fansw1, Ftext1, Fansw2, Ftext2, Fend) "
                  "VALUES (1, ?, ?, ?, ?, ?, ?)"_s);
    // The values are bound by position, so their order must follow the column list above:
    // question, first answer and text, second answer and text, closing text.
    for (const QString& value :
         {u"Days?"_s, u"Five"_s, u"The child attends five days a week."_s, u"Three"_s,
          u"The child attends three days a week."_s, u"Fees are due each Monday."_s})
        query.addBindValue(value);
    QVERIFY(query.exec());

    m_context->setExportConfigured(true);
    m_context->setClock([] { return today; });
    m_out = m_fixture->filePath(u"out"_s);
    QVERIFY(QDir().mkpath(m_out));
}

void TestOdtExport::cleanup()
{
    tearDownFixture();
}

ExportOptions TestOdtExport::exportOptions() const
{
    ExportOptions options;
    options.today = m_context->today();
    options.fillFields = m_context->exportConfigured();
    return options;
}

ExportReport TestOdtExport::exportRecords(const QStringList& lines)
{
    // The 2 picks the second answer of the only question. The last pattern names the file:
    // "Smith,Jane,Ava" becomes "Fees - Jane Smith.odt".
    return exportContractsToOdt(m_context->store(), m_out, u"Fees"_s, {2}, lines,
                                u"<<F2>> <<F1>>"_s, exportOptions());
}

void TestOdtExport::oneFilePerRecord()
{
    const QStringList lines{u"Smith,Jane,Ava"_s, u"Brown,Tom,Leo"_s, u"Nguyen,Lan,Mai"_s};
    const ExportReport report = exportRecords(lines);
    QVERIFY2(report.outcome,
             qPrintable(report.outcome ? QString() : report.outcome.failure().message));
    // The folder is listed by name while report.files keeps the order of the records, so Lan
    // Nguyen comes second here and third below.
    QCOMPARE(filesIn(m_out), (QStringList{u"Fees - Jane Smith.odt"_s, u"Fees - Lan Nguyen.odt"_s,
                                          u"Fees - Tom Brown.odt"_s}));

    const QStringList names{u"Jane Smith"_s, u"Tom Brown"_s, u"Lan Nguyen"_s};
    const QStringList children{u"Ava"_s, u"Leo"_s, u"Mai"_s};
    const QString date = QLocale().toString(today, QLocale::ShortFormat);
    // Checked before the loop, since at() must not be given an index past the end.
    QCOMPARE(report.files.size(), 3);
    for (qsizetype i = 0; i < names.size(); ++i) {
        QCOMPARE(QFileInfo(report.files.at(i)).fileName(), u"Fees - %1.odt"_s.arg(names.at(i)));
        const OdtText odt = readOdtTextFile(report.files.at(i));
        QVERIFY(odt.valid);
        // The chosen answer (2) only, and this record's own fields, in contract order.
        const QStringList expected =
            header + QStringList{u"This agreement is made with %1."_s.arg(names.at(i)),
                                 QString(),
                                 u"Child:\t"_s + children.at(i),
                                 u"The child attends three days a week."_s,
                                 u"Fees are due each Monday."_s,
                                 date};
        QCOMPARE(odt.shownParagraphs(), expected);

        // Following the header list, index 0 is the office name, 3 the telephone number and 5 the
        // heading; header.size(), which is 7, is the first paragraph of the contract's text.
        const QList<OdtParagraph>& paragraphs = odt.paragraphs;
        QVERIFY(paragraphs.at(0).bold);
        QCOMPARE(paragraphs.at(0).alignment, u"center"_s);
        QVERIFY(!paragraphs.at(1).bold);
        QCOMPARE(paragraphs.at(3).alignment, u"center"_s);
        QVERIFY(paragraphs.at(5).bold);
        QCOMPARE(paragraphs.at(5).alignment, u"center"_s);
        const OdtParagraph& body = paragraphs.at(header.size());
        QCOMPARE(body.fontFamily, u"Arial"_s);
        QCOMPARE(body.fontPoints, 9.0);
        QVERIFY(!body.bold);
    }
    QVERIFY(m_ui->messages.isEmpty());
}

void TestOdtExport::paragraphs_data()
{
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("CR LF breaks the paragraph")
        << QStringList{u"one\r\ntwo"_s} << QStringList{u"one"_s, u"two"_s};
    // Three breaks in a row end "one" and leave two empty paragraphs before "two".
    QTest::newRow("blank lines kept")
        << QStringList{u"one\r\n\r\n\r\ntwo"_s} << QStringList{u"one"_s, {}, {}, u"two"_s};
    QTest::newRow("tabs and blanks kept")
        << QStringList{u"Fee:\t$40  weekly"_s} << QStringList{u"Fee:\t$40  weekly"_s};
    QTest::newRow("a lone CR or LF shows nothing")
        << QStringList{u"one\ntwo\rthree"_s} << QStringList{u"onetwothree"_s};
    // Both breaks at the end of the first piece vanish, yet "two" starts a paragraph of its own
    // because it is a separate piece.
    QTest::newRow("CR LF at the end shows nothing")
        << QStringList{u"one\r\n\r\n"_s, u"two"_s} << QStringList{u"one"_s, u"two"_s};
    QTest::newRow("empty and blank pieces left out")
        << QStringList{QString(), u"one"_s, u" "_s, u"two"_s} << QStringList{u"one"_s, u"two"_s};
}

void TestOdtExport::paragraphs()
{
    QFETCH(QStringList, pieces);
    QFETCH(QStringList, expected);

    QList<ContractPiece> contract;
    for (const QString& text : pieces)
        contract.append({PieceTag::body(), 0, text});
    // Only the name is filled in, but the header must still give as many paragraphs as the header
    // list, because the comparison below cuts them off by count.
    OfficeProfileRow office;
    office.fname = officeName;
    const std::unique_ptr<QTextDocument> document = contractDocument(office, contract, u"date"_s);
    const QString path = QDir(m_out).filePath(u"one.odt"_s);
    QVERIFY(writeOdtFile(*document, path));

    const QStringList shown = readOdtTextFile(path).shownParagraphs();
    // Cuts off the header in front and the date at the end: ten shown paragraphs leave 10 - 7 - 1
    // = 2 to compare.
    QCOMPARE(shown.mid(header.size(), shown.size() - header.size() - 1), expected);
    QCOMPARE(shown.constLast(), u"date"_s);
    QCOMPARE(filesIn(m_out), QStringList{u"one.odt"_s});
}

void TestOdtExport::sameWordsAsThePdf()
{
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    if (soffice.isEmpty())
        QSKIP("LibreOffice (soffice) is not installed, so no file can be converted to compare");
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed to read the PDF files");

    const QStringList lines{u"Smith,Jane,Ava"_s};
    const ExportReport odt = exportRecords(lines);
    QVERIFY(odt.outcome);
    // The direct and the converted PDF have the same file name, so each needs its own folder.
    const QString pdfFolder = m_fixture->filePath(u"pdf"_s);
    QVERIFY(QDir().mkpath(pdfFolder));
    const ExportReport pdf = exportContractsToPdf(m_context->store(), pdfFolder, u"Fees"_s, {2},
                                                  lines, u"<<F2>> <<F1>>"_s, exportOptions());
    QVERIFY(pdf.outcome);
    QCOMPARE(pdf.files.size(), 1);

    const QString converted = m_fixture->filePath(u"converted"_s);
    QProcess process;
    // A profile inside the fixture keeps this run apart from a LibreOffice that is already open,
    // which could otherwise take over the request.
    process.start(soffice, {u"-env:UserInstallation=file://"_s + m_fixture->filePath(u"lo"_s),
                            u"--headless"_s, u"--convert-to"_s, u"pdf"_s, u"--outdir"_s, converted,
                            odt.files.at(0)});
    QVERIFY(process.waitForFinished(180000));
    const QString convertedPdf = QDir(converted).filePath(u"Fees - Jane Smith.pdf"_s);
    // Success is judged by the converted file itself, with the tool's error output as the message
    // if it is not there.
    QVERIFY2(QFileInfo::exists(convertedPdf), process.readAllStandardError().constData());

    const QStringList words = pdfWords(convertedPdf);
    // Without this check, two empty word lists from a failed pdftotext would compare as equal.
    QVERIFY(words.contains(u"AGREEMENT"_s));
    QCOMPARE(words, pdfWords(pdf.files.at(0)));
}

// The class is declared in a source file, so the moc output has to be included here, after it.
QTEST_MAIN(TestOdtExport)
#include "tst_odtexport.moc"
