/*
 * Checks the export of contracts to PDF files, from the choice of a file name to several workers
 * writing at once. Before each test, init() stores the type Fees with one question, and
 * exportRecords() runs the plain export into m_out; the files are then read back as text, as words
 * with their boxes or as images. Some tests drive PdfExportSink or FreeFileNames directly. Those
 * of exportContractsInParallel() record through its callbacks what is reported, when and on which
 * thread. Changes to the store, such as useLongAnswer(), must come before the export starts.
 */
#include "PdfPages.h"
#include "PdfText.h"
#include "RawStoreAccess.h"
#include "ScriptedUiServices.h"
#include "StoreFixture.h"
#include "TestFiles.h"
#include "common/AppContext.h"
#include "common/ProgressReporter.h"
#include "generation/ExportFile.h"
#include "generation/ParallelPdfExport.h"
#include "generation/PdfExport.h"
#include "store/ContractTypeTables.h"
#include "store/FileSync.h"
#include "store/OfficeProfileTable.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QPageSize>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QDate today(2031, 7, 19);
const QString officeName = u"Little Acorns Child Care"_s;

// The date may be written by the default locale or by the system's, which can differ, so the tests
// accept either form.
QStringList dateTexts()
{
    return {QLocale().toString(today, QLocale::ShortFormat),
            QLocale::system().toString(today, QLocale::ShortFormat)};
}

// Keeps the order of the paths, so exports into two different folders can be compared record by
// record.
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
    // A file that cannot be opened gives an empty result, and two such files would look equal; the
    // caller therefore checks first that the file reads as a valid PDF.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Latin-1 maps each byte to one character and back again, so the binary parts of the PDF
    // survive the replacements unchanged.
    QString text = QString::fromLatin1(file.readAll());
    // The first pattern takes dates of the PDF's own form up to the closing bracket:
    // "D:20310719120000+02'00'" becomes "D:". The second takes the ISO form used in XML metadata,
    // up to the next tag or quotation mark.
    text.replace(QRegularExpression(u"D:\\d{14}[^)]*"_s), u"D:"_s);
    text.replace(QRegularExpression(u"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[^<\"]*"_s), u"T"_s);
    return text.toLatin1();
}

// Answer text long enough to take each contract over two pages, with fields of its record.
QString longAnswerText()
{
    // The call to arg() fills in only the clause number; the field marks stay in the text for the
    // export to replace with each record's names.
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
    // Qt Test calls init() and cleanup() around each data row as well as each plain test, so rows
    // do not see one another's files or changes to the store.
    void init();
    void cleanup();

    void fileBaseName_data();
    void fileBaseName();
    void documentName();
    void onePdfPerRecord();
    void missingFolder();
    void aFileAppearsOnlyWhenComplete();
    void aFailedDocumentLeavesNothing();
    void paperFollowsTheLocale_data();
    void paperFollowsTheLocale();
    void everythingStaysInsideThePrintableArea();
    void recordsWithoutIdentificationAreNamedByNumber_data();
    void recordsWithoutIdentificationAreNamedByNumber();
    void sharedNamesAreNumberedInConstantTime();
    void aLongIdentificationIsCutAtOnce();
    void eachFileIsReportedAsSoonAsItIsComplete();
    void nothingIsWrittenFromWhatCannotBeRead_data();
    void nothingIsWrittenFromWhatCannotBeRead();
    void severalWorkersWriteTheSameFiles_data();
    void severalWorkersWriteTheSameFiles();
    void workersAreCappedAtFourPerCore_data();
    void workersAreCappedAtFourPerCore();
    void stoppingLeavesOnlyWholeFiles();
    void aPathIsReportedOnlyOnceItsFileIsWhole_data();
    void aPathIsReportedOnlyOnceItsFileIsWhole();
    void filesAreNamedOnlyOnceTheirBatchIsSynced_data();
    void filesAreNamedOnlyOnceTheirBatchIsSynced();

private:
    // The date and the export file setting of the program's context, as the window passes them.
    ExportOptions exportOptions() const;
    ExportReport exportRecords(const QStringList& lines);
    // Replaces the short answer with one that runs over two pages; to be called before the export
    // reads the store.
    void useLongAnswer();

    QString m_out;
};

void TestPdfExport::init()
{
    QVERIFY(setUpFixture());
    Store& store = m_context->store();
    QVERIFY(writeOfficeProfileRow(store, {officeName, u"1 Market Street"_s, u"Springfield"_s,
                                          u"555 0100"_s, u"export.mrg"_s, u"<<F2>> <<F1>>"_s}));
    QVERIFY(createContractType(store, u"Fees"_s));
    QSqlQuery query(RawStoreAccess::database(store));
    // Row 0 holds the text that opens the contract. For "Smith,Jane" it reads "This agreement is
    // made with Jane Smith."
    query.prepare(u"UPDATE Fees SET Fend = ? WHERE Forder = 0"_s);
    query.addBindValue(u"This agreement is made with <<F2>> <<F1>>."_s);
    QVERIFY(query.exec());
    // The question has a single answer here, which is why the exports in this class pass 1 as the
    // chosen answer.
    query.prepare(
        u"INSERT INTO Fees (Forder, Fquests, Fansw1, Ftext1, Fend) VALUES (1, ?, ?, ?, ?)"_s);
    query.addBindValue(u"Days?"_s);
    query.addBindValue(u"Five"_s);
    query.addBindValue(u"The child attends five days a week."_s);
    query.addBindValue(u"Fees are due each Monday."_s);
    QVERIFY(query.exec());

    m_context->setExportConfigured(true);
    // The fixed clock reaches the export through exportOptions(), so the last line of each
    // contract can be compared with dateTexts().
    m_context->setClock([] { return today; });
    m_out = m_fixture->filePath(u"out"_s);
    QVERIFY(QDir().mkpath(m_out));
}

void TestPdfExport::cleanup()
{
    tearDownFixture();
}

void TestPdfExport::paperFollowsTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("paper");
    QTest::newRow("United States") << u"en_US"_s << int(QPageSize::Letter);
    QTest::newRow("United Kingdom") << u"en_GB"_s << int(QPageSize::A4);
    QTest::newRow("Germany") << u"de_DE"_s << int(QPageSize::A4);
}

void TestPdfExport::paperFollowsTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(int, paper);
    // The default locale belongs to the whole process. It is put back before the first check,
    // because a failing QCOMPARE leaves the function at once and later tests would run with the
    // wrong locale.
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    const QPageLayout layout = defaultPdfPageLayout();
    QLocale::setDefault(before);

    QCOMPARE(layout.pageSize().id(), QPageSize::PageSizeId(paper));
    QCOMPARE(layout.orientation(), QPageLayout::Portrait);
    // A quarter of an inch is 6.35 mm. The small allowance below covers rounding when the margins
    // are converted to millimetres.
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    for (const double margin : {margins.left(), margins.top(), margins.right(), margins.bottom()})
        QVERIFY2(margin >= 6.35 - 1e-6, qPrintable(QString::number(margin)));
}

// A contract with a line of tab-separated letters, long paragraphs and a 300-character word of a
// letter outside the Basic Multilingual Plane, read back from the PDF: every word, rule and the
// footer lie within the printable area, the body has equal margins left and right, the heading is
// centred over the rules and tabs are where the layout measured them. (The PDF engine gives that
// letter no text mapping, so its lines are checked by their ink.)
void TestPdfExport::everythingStaysInsideThePrintableArea()
{
    QVERIFY2(!QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty() &&
                 !QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty(),
             "pdftotext and pdftoppm (Debian's poppler-utils) read the PDF back");
    QStringList letters;
    // The 26 letters at 36 points each need 936 points, more than the 612 of Letter paper, so the
    // tabbed line also has to wrap.
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        letters << QString(QChar(c));
    QString paragraph;
    for (int i = 0; i < 80; ++i)
        paragraph += u"The parent agrees to pay clause %1 of the fees in advance. "_s.arg(i);
    QString bigWord;
    // Each letter takes two UTF-16 units, so the word is 600 units long and has no blank to break
    // at. It must be broken between letters and not inside a pair.
    for (int i = 0; i < 300; ++i)
        bigWord += u"\U0001D400"_s;
    QSqlQuery query(RawStoreAccess::database(m_context->store()));
    query.prepare(u"UPDATE Fees SET Fend = ? WHERE Forder = 0"_s);
    // The long paragraph stands both before and after the big word, so ordinary text has to go on
    // correctly after a word that was broken by force.
    query.addBindValue(letters.join(u'\t') + u"\r\n"_s + paragraph + u"\r\n"_s + bigWord +
                       u"\r\n"_s + paragraph);
    QVERIFY(query.exec());

    const ExportReport report = exportRecords({u"Smith,Jane"_s});
    QVERIFY(report.outcome);
    QCOMPARE(report.files.size(), 1);
    const QList<PdfPage> pages = readPdfWords(report.files.first());
    // The content must pass a page break, or the margins at the foot of one page and the head of
    // the next would go unchecked.
    QVERIFY2(pages.size() >= 2, qPrintable(QString::number(pages.size())));

    const double margin = 18;            // a quarter of an inch, as an office printer leaves
    // A twip is a twentieth of a point, so 300 twips are 15 points and the body starts 33 points
    // from the paper's edge.
    const double bodyLeft = margin + 15; // the body's 300 twips within the printable area
    const PdfPage& first = pages.first();
    // The right edge of the word that reaches furthest, over all pages. On Letter paper the check
    // after the loop accepts values above 612 - 33 - 60 = 519 and up to 612 - 33 + 10 = 589.
    double widest = 0;
    QStringList tabbed;
    for (const PdfPage& page : pages) {
        QCOMPARE(page.width, first.width);
        for (const PdfWord& word : page.words) {
            const QString where = u"%1 at %2..%3 of %4"_s.arg(
                word.text, QString::number(word.box.left()), QString::number(word.box.right()),
                QString::number(page.width));
            // The hundredth of a point at the left and the top allows for rounded coordinates in
            // the tool's output.
            QVERIFY2(word.box.left() >= margin - 0.01 && word.box.right() <= page.width - margin &&
                         word.box.top() >= margin - 0.01 &&
                         word.box.bottom() <= page.height - margin,
                     qPrintable(where));
            // A replacement character would show that a letter was cut between its two UTF-16
            // units.
            QVERIFY2(!word.text.contains(QChar::ReplacementCharacter), qPrintable(where));
            // The long paragraph has no word of a single capital letter, so the words found here
            // are those of the tabbed line.
            if (word.text.size() == 1 && letters.contains(word.text)) {
                // Tab stops every half inch (36 points) from the line's start.
                tabbed << word.text;
                // The distance from the body's left edge, counted in tab stops: a letter at 105
                // points gives (105 - 33) / 36 = 2. The difference from the nearest whole number
                // is turned back into points and must stay below half a point.
                const double stops = (word.box.left() - bodyLeft) / 36;
                QVERIFY2(std::abs(stops - std::round(stops)) * 36 < 0.5, qPrintable(where));
            }
            widest = std::max(widest, word.box.right());
        }
    }
    // Equal lists mean that no letter was lost, doubled or moved when the tabbed line wrapped.
    QCOMPARE(tabbed, letters);
    // The longest lines end close to the right margin, which is as wide as the left one (a line
    // broken inside a word may hold one character more than fits).
    QVERIFY2(widest > first.width - bodyLeft - 60 && widest <= first.width - bodyLeft + 10,
             qPrintable(QString::number(widest)));

    // The heading is centred over the rules, which are centred on the paper.
    const auto heading = std::find_if(first.words.cbegin(), first.words.cend(),
                                      [](const PdfWord& w) { return w.text == u"AGREEMENT"_s; });
    // The iterator may be used only after this check; without the heading it would point past the
    // last word.
    QVERIFY(heading != first.words.cend());
    QVERIFY2(std::abs(heading->box.center().x() - first.width / 2) < 0.5,
             qPrintable(QString::number(heading->box.center().x())));

    // Nothing is drawn in the margins of any page, and the header's rules run from one side of
    // the printable area to the other.
    const int dotsPerInch = 144; // a rule is then at least one whole pixel high
    // At 144 dots per inch one point is two pixels.
    const double scale = dotsPerInch / 72.0;
    // The margin of 18 points is 36 pixels; two are given up as leeway for ink that touches the
    // edge of the printable area, which leaves 34.
    const int edge = int(margin * scale) - 2;
    // Pages are numbered from 1 here, unlike the indexes of the list.
    for (int page = 1; page <= pages.size(); ++page) {
        const QImage image = renderPdfPage(report.files.first(), page, dotsPerInch);
        QVERIFY(!image.isNull());
        int fullRules = 0;
        for (int y = 0; y < image.height(); ++y) {
            int dark = 0;
            for (int x = 0; x < image.width(); ++x) {
                // Only pixels in the darker half of the grey scale count as ink, so the pale
                // fringe of smoothed letters is passed over.
                if (qGray(image.pixel(x, y)) >= 128)
                    continue;
                ++dark;
                const bool inMargin =
                    x < edge || x >= image.width() - edge || y < edge || y >= image.height() - edge;
                QVERIFY2(!inMargin,
                         qPrintable(u"ink at %1, %2 of page %3"_s.arg(x).arg(y).arg(page)));
            }
            // A pixel row that is dark across nearly the whole printable width belongs to a rule.
            // On Letter paper the image is 1224 pixels wide and the limit is 1224 - 72 - 4 = 1148,
            // which a row through a line of text does not reach.
            if (dark >= image.width() - 2 * int(margin * scale) - 4)
                ++fullRules;
        }
        // Only the first page carries the header. The count is of pixel rows and a thick rule
        // gives several, so two is a lower bound.
        if (page == 1)
            QVERIFY2(fullRules >= 2, qPrintable(QString::number(fullRules)));
    }
}

ExportOptions TestPdfExport::exportOptions() const
{
    ExportOptions options;
    options.today = m_context->today();
    options.fillFields = m_context->exportConfigured();
    return options;
}

ExportReport TestPdfExport::exportRecords(const QStringList& lines)
{
    // Uses the first answer and the pattern that names "Smith,Jane" as "Jane Smith". Tests that
    // need other options or another pattern call the export themselves.
    return exportContractsToPdf(m_context->store(), m_out, u"Fees"_s, {1}, lines,
                                u"<<F2>> <<F1>>"_s, exportOptions());
}

void TestPdfExport::fileBaseName_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("identification");
    QTest::addColumn<QString>("expected");

    QTest::newRow("type and record") << u"Fees"_s << u"Jane Smith"_s << u"Fees - Jane Smith"_s;
    // With nothing left of the identification, the dash that would join the two parts goes as
    // well.
    QTest::newRow("blank identification") << u"Fees"_s << u" "_s << u"Fees"_s;
    // Neither separators nor leading dots survive, so a record's text cannot lead out of the
    // chosen folder.
    QTest::newRow("path separators")
        << u"Fees"_s << u"../../etc/passwd"_s << u"Fees - etc passwd"_s;
    QTest::newRow("backslashes and drive") << u"C:\\Fees"_s << u"a\\b"_s << u"C Fees - a b"_s;
    QTest::newRow("refused characters") << u"Fees"_s << u"<a>|\"b\"?*"_s << u"Fees - a b"_s;
    QTest::newRow("control characters")
        << u"Fees"_s << u"Jane\tSmith\r\n"_s << u"Fees - Jane Smith"_s;
    QTest::newRow("trailing dots and blanks")
        << u"Fees"_s << u"Smith Ltd. . "_s << u"Fees - Smith Ltd"_s;
    // The type consists of dots alone and leaves nothing, so the name is made of the
    // identification without a dash.
    QTest::newRow("leading dots") << u".."_s << u".hidden"_s << u"hidden"_s;
    // When neither part leaves a usable character, a fixed word stands in, so the name is not
    // empty.
    QTest::newRow("nothing usable") << u"/"_s << u"?"_s << u"Contract"_s;
    // Windows reserves such names in either case and also with an extension, as the next row
    // shows. The underscore in front makes an ordinary name of them.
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
    // The limit is counted in UTF-8 bytes and not in characters: the 150 accented letters alone
    // take 300 bytes, so this name has to be cut.
    QVERIFY(longName.toUtf8().size() <= 200);
    QVERIFY(longName.startsWith(u"Fees - éé"_s));
    QVERIFY(!longName.back().isHighSurrogate());
    // Each repeat takes five bytes, one for the x and four for the emoji, so the 80 repeats come
    // to 400 bytes and the cut falls among characters of different lengths.
    const QString emoji = pdfFileBaseName(u"F"_s, u"x😀"_s.repeated(80));
    QVERIFY(emoji.toUtf8().size() <= 200);
    // Half of a surrogate pair does not survive the way through UTF-8 and back, so equality shows
    // that the cut fell between whole characters.
    QCOMPARE(QString::fromUtf8(emoji.toUtf8()), emoji);
}

void TestPdfExport::onePdfPerRecord()
{
    const QStringList lines{u"Smith,Jane"_s, u"Brown,Tom"_s, u"Nguyen,Lan"_s};
    const ExportReport report = exportRecords(lines);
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
        // The title inside the PDF is the file's name without its extension.
        QCOMPARE(pdf.title, u"Fees - "_s + names.at(i));
        const QStringList text = pdf.lines();
        // value() gives an empty string for an empty list, so a PDF without text fails the
        // comparison instead of stopping the program.
        QCOMPARE(text.value(0), officeName);
        QVERIFY(text.contains(u"AGREEMENT"_s));
        QVERIFY2(text.contains(u"This agreement is made with %1."_s.arg(names.at(i))),
                 qPrintable(text.join(u" | "_s)));
        QVERIFY(text.contains(u"The child attends five days a week."_s));
        QVERIFY2(dateTexts().contains(text.constLast()), qPrintable(text.constLast()));
    }
    QVERIFY(m_ui->messages.isEmpty());
}

void TestPdfExport::missingFolder()
{
    // The folder is deliberately not made. The export has to fail with a message that names it and
    // must not create it.
    const QString missing = m_fixture->filePath(u"nowhere"_s);
    const ExportReport report = exportContractsToPdf(m_context->store(), missing, u"Fees"_s, {1},
                                                     {u"Smith,Jane"_s}, QString(), exportOptions());
    QVERIFY(!report.outcome);
    QVERIFY(report.outcome.failure().message.contains(QDir::toNativeSeparators(missing)));
    QVERIFY(report.files.isEmpty());
    QVERIFY(!QFileInfo::exists(missing));
}

void TestPdfExport::aFileAppearsOnlyWhenComplete()
{
    // The sink gets its file names in advance, one for each document that the surface will end.
    PdfExportSink sink(m_out, {u"Fees - Jane Smith"_s}, u"Fees"_s, defaultPdfPageLayout());
    const QString path = QDir(m_out).filePath(u"Fees - Jane Smith.pdf"_s);
    {
        DocumentSurface surface(defaultPdfPageLayout(), sink);
        surface.setCurrentX(300);
        surface.setCurrentY(300);
        surface.printLine(u"Half a contract"_s);
        // Text is already on the page, but the final name must not exist before endDocument().
        QVERIFY(!QFileInfo::exists(path));
        // Where the file system has files without a name, the folder shows nothing at all
        // meanwhile: a run killed here leaves nothing behind.
        QFile probe;
        // A negative number means that the file system offers no unnamed files, and the check of
        // the empty folder is then left out. Otherwise the QFile takes over the descriptor and
        // closes it.
        if (const int unnamed = createUnnamedFile(m_out);
            unnamed >= 0 && probe.open(unnamed, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            probe.close();
            QCOMPARE(filesIn(m_out), QStringList());
        }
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
    // The loop goes on printing after the second document has failed. The third must not produce a
    // file, and the outcome must still describe the failure of the second.
    DocumentSurface surface(defaultPdfPageLayout(), sink);
    for (int document = 0; document < 3; ++document) {
        surface.printLine(u"Contract %1"_s.arg(document + 1));
        surface.endDocument();
    }
    QVERIFY(!surface.outcome());
    QVERIFY(surface.outcome().failure().message.contains(u"two.pdf"_s));
    // The failure carries the full path of the file apart from the message.
    QCOMPARE(surface.outcome().failure().file, QDir(m_out).filePath(u"missing/two.pdf"_s));
    QCOMPARE(sink.files(), QStringList{QDir(m_out).filePath(u"one.pdf"_s)});
    // No half-written or temporary file is left behind.
    QCOMPARE(filesIn(m_out), QStringList{u"one.pdf"_s});
}

void TestPdfExport::recordsWithoutIdentificationAreNamedByNumber_data()
{
    // The numbers to use for the records; with an empty list they are counted from 1 in the order
    // of the run.
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("numbers of the run")
        << QList<int>{} << QStringList{u"Fees - record 0001.pdf"_s, u"Fees - record 0002.pdf"_s};
    QTest::newRow("numbers in the file")
        << QList<int>{7, 12}
        << QStringList{u"Fees - record 0007.pdf"_s, u"Fees - record 0012.pdf"_s};
    // The largest number sets the width for the whole run, with four digits as the least: 123456
    // has six, so 9 becomes 000009 and the names still sort by number.
    QTest::newRow("more digits than four")
        << QList<int>{9, 123456}
        << QStringList{u"Fees - record 000009.pdf"_s, u"Fees - record 123456.pdf"_s};
}

void TestPdfExport::recordsWithoutIdentificationAreNamedByNumber()
{
    QFETCH(QList<int>, numbers);
    QFETCH(QStringList, expected);
    ExportOptions options = exportOptions();
    options.recordNumbers = numbers;
    // The identifier of a new office profile is a single blank: no record has a usable name.
    const ExportReport report =
        exportContractsToPdf(m_context->store(), m_out, u"Fees"_s, {1},
                             {u"Smith,Jane"_s, u"Brown,Tom"_s}, u" "_s, options);
    QVERIFY(report.outcome);
    QCOMPARE(filesIn(m_out), expected);
    // The folder listing alone would not show which record got which name, so the second record's
    // path is checked as well.
    QCOMPARE(QFileInfo(report.files.value(1)).fileName(), expected.value(1));
}

void TestPdfExport::sharedNamesAreNumberedInConstantTime()
{
    // Puts an empty file in the way, so that number 3 is taken on disk before any name is asked
    // for.
    QFile existing(QDir(m_out).filePath(u"Fees (3).pdf"_s));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();

    FreeFileNames names(m_out);
    QCOMPARE(names.take(u"Fees"_s), QDir(m_out).filePath(u"Fees.pdf"_s));
    // Asked for by its full name, "Fees (2)" is handed out as it stands and so uses up the number
    // 2 for later requests for "Fees".
    QCOMPARE(names.take(u"Fees (2)"_s), QDir(m_out).filePath(u"Fees (2).pdf"_s));
    // "Fees (2)" is taken by the name above, "Fees (3)" by the file already there; a name in
    // other letters is the same name.
    QCOMPARE(names.take(u"Fees"_s), QDir(m_out).filePath(u"Fees (4).pdf"_s));
    QCOMPARE(names.take(u"FEES"_s), QDir(m_out).filePath(u"FEES (5).pdf"_s));

    // Choosing each name never walks the names chosen before it: 20,000 alike stay quick.
    QElapsedTimer timer;
    timer.start();
    QString last;
    // The last number given was 5, so these requests take 6 to 20005.
    for (int i = 0; i < 20000; ++i)
        last = names.take(u"Fees"_s);
    QCOMPARE(last, QDir(m_out).filePath(u"Fees (20005).pdf"_s));
    QVERIFY2(timer.elapsed() < 5000, qPrintable(u"%1 ms"_s.arg(timer.elapsed())));
}

void TestPdfExport::aLongIdentificationIsCutAtOnce()
{
    // More than a million two-byte letters, about two megabytes in UTF-8. Shortening the text a
    // letter at a time and measuring it again after each step would go far beyond the time limit.
    const QString identification = u"Smith "_s + QString(1024 * 1024, u'é');
    QElapsedTimer timer;
    timer.start();
    // Of the 200 bytes, 13 go to the start of the name, which leaves 187. That holds 93 letters of
    // two bytes, and the name ends up with 199 bytes because half a letter may not be used.
    const QString name = pdfFileBaseName(u"Fees"_s, identification);
    QVERIFY2(timer.elapsed() < 2000, qPrintable(u"%1 ms"_s.arg(timer.elapsed())));
    // Seven bytes of "Fees - ", six of "Smith ", then as many two-byte letters as fit in 200.
    QCOMPARE(name, u"Fees - Smith "_s + QString(93, u'é'));
}

void TestPdfExport::eachFileIsReportedAsSoonAsItIsComplete()
{
    QStringList events;
    ExportOptions options = exportOptions();
    // The indexes of the records start at 0.
    options.documentStarted = [&](int index) { events << u"start %1"_s.arg(index); };
    // The mark after the name is 1 if the file already has content under its final name when it is
    // reported, and 0 if it is missing or empty.
    options.fileWritten = [&](const QString& path) {
        events << QFileInfo(path).fileName() + (QFileInfo(path).size() > 0 ? u" 1"_s : u" 0"_s);
    };
    const ExportReport report =
        exportContractsToPdf(m_context->store(), m_out, u"Fees"_s, {1},
                             {u"Smith,Jane"_s, u"Brown,Tom"_s}, u"<<F2>> <<F1>>"_s, options);
    QVERIFY(report.outcome);
    // The events alternate: the first file is finished and reported before the second record is
    // started.
    QCOMPARE(events, (QStringList{u"start 0"_s, u"Fees - Jane Smith.pdf 1"_s, u"start 1"_s,
                                  u"Fees - Tom Brown.pdf 1"_s}));
}

void TestPdfExport::nothingIsWrittenFromWhatCannotBeRead_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("reason");
    // No table of this name was created, so the damage is left empty and the export fails on the
    // type itself.
    QTest::newRow("type gone") << u"Gone"_s << QString() << u"could not be read from"_s;
    QTest::newRow("profile gone") << u"Fees"_s << u"DROP TABLE Userinfo"_s
                                  << u"The office profile could not be read from"_s;
    // Moving the only question from 1 to 3 leaves a gap in the numbering, which has to be reported
    // as damage and not passed over.
    QTest::newRow("questions misnumbered")
        << u"Fees"_s << u"UPDATE Fees SET Forder = 3 WHERE Forder = 1"_s
        << u"is damaged: no row is numbered 1"_s;
}

void TestPdfExport::nothingIsWrittenFromWhatCannotBeRead()
{
    QFETCH(QString, type);
    QFETCH(QString, damage);
    QFETCH(QString, reason);
    if (!damage.isEmpty())
        QVERIFY(m_context->store().exec(damage));

    const ExportReport report = exportContractsToPdf(m_context->store(), m_out, type, {1},
                                                     {u"Smith,Jane"_s, u"Brown,Tom"_s},
                                                     u"<<F2>> <<F1>>"_s, exportOptions());
    QVERIFY(!report.outcome);
    const QString message = report.outcome.failure().message;
    QVERIFY2(message.contains(reason), qPrintable(message));
    // The message has to name the store's own file, so the user can tell which one could not be
    // read.
    QVERIFY2(message.contains(m_context->store().path()), qPrintable(message));
    QVERIFY(report.files.isEmpty());
    // The folder is checked besides the report, because a file could have been left there without
    // being listed.
    QCOMPARE(filesIn(m_out), QStringList());
}

void TestPdfExport::useLongAnswer()
{
    QSqlQuery query(RawStoreAccess::database(m_context->store()));
    query.prepare(u"UPDATE Fees SET Ftext1 = ? WHERE Forder = 1"_s);
    query.addBindValue(longAnswerText());
    QVERIFY(query.exec());
}

void TestPdfExport::workersAreCappedAtFourPerCore_data()
{
    // Taken from the machine that runs the test, so the expected numbers fit any number of cores.
    const int cores = std::max(1, QThread::idealThreadCount());
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("workers");
    QTest::newRow("one per core when not given") << 0 << cores;
    // Two workers are within the limit even on a single core, where four are allowed.
    QTest::newRow("as many as asked") << 2 << 2;
    // With eight cores, for example, the 8000 asked for come down to 32.
    QTest::newRow("no more than four per core") << 8000 << 4 * cores;
}

void TestPdfExport::workersAreCappedAtFourPerCore()
{
    QFETCH(int, requested);
    QFETCH(int, workers);
    QCOMPARE(pdfExportWorkers(requested), workers);
    QCOMPARE(maxPdfExportWorkers(), 4 * std::max(1, QThread::idealThreadCount()));
}

void TestPdfExport::severalWorkersWriteTheSameFiles_data()
{
    QTest::addColumn<int>("workers");
    QTest::addColumn<QStringList>("lines");

    QStringList families;
    // The quoted third field puts quotation marks and blanks into each record, though no field
    // mark in the contract uses it.
    for (int i = 1; i <= 9; ++i)
        families << u"Family%1,Child%1,\"%1 Long Road\""_s.arg(i);
    // Names already taken in the folder or by an earlier record are numbered.
    families.insert(3, u"Smith,Jane"_s);
    // Differs from the earlier Smith record only in its capitals and a further field. Names are
    // compared without regard to case, so the two collide.
    families.insert(6, u"SMITH,JANE,again"_s);
    QTest::newRow("two workers") << 2 << families;
    QTest::newRow("more workers than records") << 5 << QStringList{u"Smith,Jane"_s, u"Brown,Tom"_s};
    // The export ends after the malformed record, which is written without its fields.
    QStringList malformed = families;
    // The quotation mark is not closed, which makes the record malformed. It stands at index 5, so
    // six files are expected although more records follow and the workers may already have begun
    // them.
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
    // Both folders start with the same file in the way, so that both exports face the same choice
    // of names.
    for (const QString& folder : {single, parallel}) {
        QVERIFY(QDir().mkpath(folder));
        QFile existing(QDir(folder).filePath(u"Fees - Jane Smith.pdf"_s));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("an earlier export");
    }

    // The plain export sets the standard that the parallel one has to match in names, order and
    // content.
    const ExportReport expected = exportContractsToPdf(m_context->store(), single, u"Fees"_s, {1},
                                                       lines, u"<<F2>> <<F1>>"_s, exportOptions());
    QVERIFY(expected.outcome);

    QStringList written;
    PdfExportRun run;
    run.options = exportOptions();
    run.workers = workers;
    run.options.fileWritten = [&](const QString& path) { written << path; };
    const ExportReport report = exportContractsInParallel(m_context->store(), parallel, u"Fees"_s,
                                                          {1}, lines, u"<<F2>> <<F1>>"_s, run);
    QVERIFY(report.outcome);
    QVERIFY(!report.stopped);
    QCOMPARE(report.malformedRecord, expected.malformedRecord);
    // The flag must be set for the malformed row and stay clear for the others; comparing the two
    // exports alone would not show that.
    QCOMPARE(report.malformedRecord, QTest::currentDataTag() == QByteArray("a malformed record"));
    QVERIFY(m_ui->messages.isEmpty());

    // Compared by name since the folders differ. Equal lists also have equal lengths, so the loop
    // below may use one index for both.
    QCOMPARE(fileNames(report.files), fileNames(expected.files));
    QCOMPARE(filesIn(parallel), filesIn(single));
    // Each file is named as soon as it and every one before it are complete: in record order.
    QCOMPARE(written, report.files);
    for (qsizetype i = 0; i < report.files.size(); ++i) {
        const PdfText one = readPdfTextFile(expected.files.at(i));
        const PdfText several = readPdfTextFile(report.files.at(i));
        QVERIFY(several.valid);
        QCOMPARE(several.title, one.title);
        // Each contract must run over a page break, or the comparison would say little about
        // layout on several threads.
        QVERIFY(one.pages.size() >= 2);
        QCOMPARE(several.pages, one.pages);
        // Goes beyond the text: apart from the dates of writing, the two files must agree byte for
        // byte.
        QCOMPARE(withoutDates(report.files.at(i)), withoutDates(expected.files.at(i)));
    }
}

void TestPdfExport::stoppingLeavesOnlyWholeFiles()
{
    useLongAnswer();
    QStringList lines;
    for (int i = 1; i <= 30; ++i)
        lines << u"Family%1,Child%1"_s.arg(i);

    // The scripted progress window asks to stop at step 2. Steps are set from record indexes that
    // start at 0, so this is the third record.
    m_ui->cancelAtStep = 2;
    const std::unique_ptr<ProgressReporter> progress = m_ui->showProgress(u"Export PDF"_s, 30);
    PdfExportRun run;
    run.options = exportOptions();
    run.workers = 2;
    run.options.documentStarted = [&](int record) {
        progress->setStep(record, QString::number(record));
    };
    // The export asks this function whether to go on, so the stop reaches it through the same
    // progress object that documentStarted moves forward.
    run.stopRequested = [&] { return progress->stopRequested(); };
    const ExportReport report = exportContractsInParallel(m_context->store(), m_out, u"Fees"_s, {1},
                                                          lines, u"<<F2>> <<F1>>"_s, run);
    QVERIFY(report.outcome);
    // Stopping is not a failure: the outcome stays good and this flag alone tells that records
    // were left out.
    QVERIFY(report.stopped);
    // How far the workers have got when the stop arrives varies from run to run, so only a range
    // is checked: the three records begun by then, but not all 30.
    QVERIFY2(report.files.size() >= 3 && report.files.size() < lines.size(),
             qPrintable(QString::number(report.files.size())));

    // The files are those of the first records, each complete, and nothing else is left.
    QStringList names = fileNames(report.files);
    // The numbers must run from 1 without a gap; a later record's file must not remain if an
    // earlier one is missing.
    for (qsizetype i = 0; i < names.size(); ++i)
        QCOMPARE(names.at(i), u"Fees - Child%1 Family%1.pdf"_s.arg(i + 1));
    // Record order puts Child2 before Child10 and the order by name does not, so the names are
    // sorted to match the folder's listing.
    names.sort();
    QCOMPARE(filesIn(m_out), names);
    for (const QString& file : report.files) {
        const PdfText pdf = readPdfTextFile(file);
        QVERIFY(pdf.valid);
        // The date is the last line of a contract, so finding it shows that the file was written
        // to its end.
        QVERIFY2(dateTexts().contains(pdf.lines().constLast()), qPrintable(file));
    }
}


void TestPdfExport::aPathIsReportedOnlyOnceItsFileIsWhole_data()
{
    QTest::addColumn<int>("workers");
    QTest::newRow("one worker") << 1;
    QTest::newRow("two workers") << 2;
}

void TestPdfExport::aPathIsReportedOnlyOnceItsFileIsWhole()
{
    // The workers hand their files over to be synced and renamed while they lay out the next
    // records; a path may be told only once its file is complete under that name.
    QFETCH(int, workers);
    useLongAnswer();
    QStringList lines;
    for (int i = 1; i <= 8; ++i)
        lines << u"Family%1,Child%1"_s.arg(i);

    QStringList reported;
    // The callback collects what it finds and the test checks the list afterwards, because a
    // failing QVERIFY inside the lambda would leave only the lambda.
    QStringList problems;
    PdfExportRun run;
    run.options = exportOptions();
    run.workers = workers;
    run.options.fileWritten = [&](const QString& path) {
        reported << path;
        const QString name = QFileInfo(path).fileName();
        // thread() is the thread of the test object, which also started the export. Callbacks must
        // arrive there, so a window can use them without locking.
        if (QThread::currentThread() != thread())
            problems << name + u": told on a worker thread"_s;
        // The file is opened and read inside the callback, at the very moment its path is told; a
        // check after the export would come too late to notice an early report.
        const PdfText pdf = readPdfTextFile(path);
        if (!pdf.valid || pdf.pages.size() < 2 || !dateTexts().contains(pdf.lines().constLast()))
            problems << name + u": not a whole contract"_s;
        // A temporary file is recognised by its name: a dot, the final name and another dot in
        // front of whatever follows.
        for (const QString& file : filesIn(m_out)) {
            if (file.startsWith(u'.' + name + u'.'))
                problems << name + u": its temporary file is still there"_s;
        }
    };
    const ExportReport report = exportContractsInParallel(m_context->store(), m_out, u"Fees"_s, {1},
                                                          lines, u"<<F2>> <<F1>>"_s, run);
    QVERIFY(report.outcome);
    QCOMPARE(problems, QStringList());
    QCOMPARE(reported, report.files);
    // Together with the comparison above, this shows that each record was reported and none twice.
    QCOMPARE(reported.size(), lines.size());
    QStringList names = fileNames(reported);
    names.sort();
    QCOMPARE(filesIn(m_out), names);
}

void TestPdfExport::filesAreNamedOnlyOnceTheirBatchIsSynced_data()
{
    QTest::addColumn<bool>("systemSyncs");
    QTest::newRow("one sync of the file system for a batch") << true;
    QTest::newRow("the system cannot: each file syncs its own") << false;
}

void TestPdfExport::filesAreNamedOnlyOnceTheirBatchIsSynced()
{
    // The files are written without names and made durable together; none is named before the
    // sync of its batch. So the first sync finds no file in the folder yet, whatever the workers
    // have written by then, and every file is whole once it is reported.
    QFETCH(bool, systemSyncs);
    QStringList lines;
    for (int i = 1; i <= 12; ++i)
        lines << u"Family%1,Child%1"_s.arg(i);

    // One entry for each sync: the number of files that have a name in the folder at that moment.
    QList<int> visibleAtSyncs;
    QStringList problems;
    PdfExportRun run;
    run.options = exportOptions();
    run.workers = 2;
    // Takes the place of the real sync of the file system, so the test can look at the folder just
    // when a batch is about to be named.
    run.syncFileSystem = [&](const QString& folder) {
        if (QThread::currentThread() != thread())
            problems << u"synced on a worker thread"_s;
        if (folder != m_out)
            problems << u"synced "_s + folder;
        visibleAtSyncs << int(filesIn(m_out).size());
        // False tells the export that the system could not sync the batch, and each file then has
        // to be synced by itself. The order of syncing and naming must be the same in both cases.
        return systemSyncs;
    };
    const ExportReport report = exportContractsInParallel(m_context->store(), m_out, u"Fees"_s, {1},
                                                          lines, u"<<F2>> <<F1>>"_s, run);
    QVERIFY(report.outcome);
    QCOMPARE(problems, QStringList());
    // Checked first, because constFirst() may not be called on an empty list and a run without any
    // sync would prove nothing.
    QVERIFY(!visibleAtSyncs.isEmpty());
    QCOMPARE(visibleAtSyncs.constFirst(), 0);
    // The counts may only stay equal or grow from one sync to the next, since a file that has its
    // name must not disappear again.
    QVERIFY(std::is_sorted(visibleAtSyncs.cbegin(), visibleAtSyncs.cend()));
    QCOMPARE(report.files.size(), lines.size());
    for (const QString& path : std::as_const(report.files)) {
        const PdfText pdf = readPdfTextFile(path);
        QVERIFY2(pdf.valid && pdf.pages.size() >= 1, qPrintable(path));
    }
    // The report is in record order, so a sorted copy is compared with the folder; a leftover
    // temporary file would show up as an extra entry.
    QStringList names = fileNames(report.files);
    names.sort();
    QCOMPARE(filesIn(m_out), names);
}

// The macro's main() creates the application object before any test runs, which fonts and text
// layout depend on.
QTEST_MAIN(TestPdfExport)
#include "tst_pdfexport.moc"
