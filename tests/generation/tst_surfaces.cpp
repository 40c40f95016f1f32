/*
 * Checks the surfaces contracts are printed on: how the print position moves on a recording
 * surface, how a painter surface measures and draws text, and how a document surface splits its
 * output into PDF files. Positions and sizes are in twips, 1440 to the inch, and the pixel tests
 * convert them with the resolution given to their image. Where a test has a data function, its
 * body runs once for each resolution listed there. The PDF test hands its surface a sink that
 * writes numbered files to a temporary folder, then reads the files back as bytes.
 */
#include "generation/PainterSurface.h"
#include "generation/RecordingSurface.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Writes each document to its own numbered PDF file.
class PdfFolderSink final : public DocumentSink {
public:
    explicit PdfFolderSink(const QString& folder) : m_folder(folder) {}

    // The sink keeps ownership of the writer and returns a plain pointer, which is good only until
    // endDocument or the next beginDocument. The counter is raised before it is used, so the first
    // document is 1.pdf.
    Result<QPagedPaintDevice*> beginDocument() override
    {
        m_writer =
            std::make_unique<QPdfWriter>(u"%1/%2.pdf"_s.arg(m_folder, QString::number(++m_count)));
        m_writer->setResolution(600);
        return m_writer.get();
    }
    Result<void> endDocument() override
    {
        // Destroying the writer lets go of the file, after which the pointer from beginDocument
        // dangles. No painter may still be active on the device at this point.
        m_writer.reset();
        return success();
    }

private:
    QString m_folder;
    std::unique_ptr<QPdfWriter> m_writer;
    int m_count = 0;
};

// A file that cannot be opened reads as empty, so the caller's check of the PDF header fails
// instead of the helper.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Counts page objects by the byte that follows the name. Requiring a line end, a space or ">>"
// keeps out "/Type /Pages", the node that holds the pages together. This needs the page
// dictionaries to stand uncompressed in the file.
int pdfPageCount(const QByteArray& pdf)
{
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") +
               pdf.count("/Type /Page>>") + pdf.count("/Type /Page "));
}

} // namespace

class TestSurfaces : public QObject {
    Q_OBJECT

private slots:
    void positionRules();
    void arialHasArialMetrics();
    void measuresAlikeOnEveryDevice_data();
    void measuresAlikeOnEveryDevice();
    void drawsOnTheWindowPage();
    void tabsAreDrawnWhereTheyAreMeasured_data();
    void tabsAreDrawnWhereTheyAreMeasured();
    void oneDocumentPerEndDocument();
};

void TestSurfaces::positionRules()
{
    RecordingSurface surface(OutputSurface::Kind::Window, 9000, 6000);
    surface.setCurrentX(300);
    surface.setCurrentY(1000);
    // Printing a line returns x to 0 and moves y down by one line height: 1000 + 180 = 1180. The
    // recording surface gives "abc" a width of 270, which is 90 for each letter.
    surface.printLine(u"abc"_s);
    QCOMPARE(surface.currentX(), 0.0);
    QCOMPARE(surface.currentY(), 1180.0);
    QCOMPARE(surface.textWidth(u"abc"_s), 270.0);

    // Drawing a line leaves the position at the line's end point, so later text would start from
    // there.
    surface.line(0, 1500, 9000, 1500);
    QCOMPARE(surface.currentX(), 9000.0);
    QCOMPARE(surface.currentY(), 1500.0);

    surface.clearPage();
    QCOMPARE(surface.currentY(), 0.0);
    surface.setCurrentY(700);
    surface.newPage();
    QCOMPARE(surface.currentY(), 0.0);

    const auto& ops = surface.operations();
    // Four operations: the text, the line, the clearing and the new page. Setting the position
    // records nothing by itself; it shows up in the next operation, whose x and y are those from
    // before the print moved them.
    QCOMPARE(ops.size(), 4);
    QCOMPARE(ops.at(0).x, 300.0);
    QCOMPARE(ops.at(0).y, 1000.0);
    QCOMPARE(ops.at(0).fontName, u"Arial"_s);
    QCOMPARE(surface.pageTexts(), QList<QStringList>{QStringList{u"abc"_s}});
}

void TestSurfaces::arialHasArialMetrics()
{
    // The contract face is "Arial"; on Linux it must resolve to a face with Arial's metrics, or
    // pages would break elsewhere than designed.
    PainterSurface surface(OutputSurface::Kind::Window, {9000, 6000});
    // QFontInfo tells the face the system really matched, while the QFont itself would still
    // answer with the name that was asked for.
    const QString family = QFontInfo(surface.currentFont()).family();
    QVERIFY2(family == u"Arial"_s || family == u"Liberation Sans"_s, qPrintable(family));
}

// The three resolutions must all give the same widths and heights, since page breaks are decided
// from these measurements.
void TestSurfaces::measuresAlikeOnEveryDevice_data()
{
    QTest::addColumn<int>("dotsPerInch");
    QTest::newRow("screen") << 96;
    QTest::newRow("high density screen") << 192;
    QTest::newRow("printer") << 600;
}

void TestSurfaces::measuresAlikeOnEveryDevice()
{
    QFETCH(int, dotsPerInch);
    const QString text = u"The parent agrees to pay the weekly fee of <<F6>> in advance."_s;

    // This surface has no painter and so measures without a device; the one below draws on an
    // image of the given resolution. The two must agree.
    PainterSurface measuring(OutputSurface::Kind::Window, {9000, 6000});
    measuring.setFontSize(9);

    QImage image(400, 300, QImage::Format_RGB32);
    // QImage keeps its resolution in dots per metre, and an inch is 0.0254 m: 96 dpi becomes 3780
    // after rounding.
    image.setDotsPerMeterX(qRound(dotsPerInch / 0.0254));
    image.setDotsPerMeterY(qRound(dotsPerInch / 0.0254));
    QPainter painter(&image);
    PainterSurface drawing(OutputSurface::Kind::Window, {9000, 6000});
    drawing.setPainter(&painter);
    drawing.setFontSize(9);

    QCOMPARE(drawing.textWidth(text), measuring.textWidth(text));
    QCOMPARE(drawing.textHeight(text), measuring.textHeight(text));
    // 9 points is 180 twips; a line is a little more than that, and the text is a few inches long.
    QVERIFY(measuring.textHeight(text) >= 180 && measuring.textHeight(text) < 260);
    QVERIFY(measuring.textWidth(text) > 4000 && measuring.textWidth(text) < 8000);
}

void TestSurfaces::drawsOnTheWindowPage()
{
    // At 96 dpi a pixel is 15 twips, so 600 by 400 pixels is exactly the surface's 9000 by 6000.
    QImage image(600, 400, QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(96 / 0.0254));
    image.setDotsPerMeterY(qRound(96 / 0.0254));
    // Starting from red proves that clearPage paints the page white and does not rely on a blank
    // image.
    image.fill(Qt::red);
    QPainter painter(&image);
    PainterSurface surface(OutputSurface::Kind::Window, {9000, 6000});
    surface.setPainter(&painter);
    surface.clearPage();
    QCOMPARE(image.pixelColor(10, 10), QColor(Qt::white));
    surface.setCurrentX(300);
    surface.setCurrentY(300);
    surface.setFontSize(14);
    surface.printLine(u"AGREEMENT"_s);
    painter.end();

    // Something dark was drawn where the text stands (twips 300.. at 96 dpi: pixels 20..).
    bool dark = false;
    // Looks only where the text should be. Red has a grey value of 87 and would itself count as
    // dark, so the search means something only because the page was cleared to white first.
    for (int y = 20; y < 40 && !dark; ++y)
        for (int x = 20; x < 200 && !dark; ++x)
            dark = qGray(image.pixel(x, y)) < 128;
    QVERIFY(dark);
}

void TestSurfaces::tabsAreDrawnWhereTheyAreMeasured_data()
{
    QTest::addColumn<int>("dotsPerInch");
    QTest::newRow("screen") << 96;
    QTest::newRow("high density screen") << 192;
    QTest::newRow("printer") << 600;
}

// "W", a tab, "W": the second letter's ink starts where the measured width of "W" and the tab
// puts it, on the window's page image at every resolution, and the tab moves to a half-inch stop.
void TestSurfaces::tabsAreDrawnWhereTheyAreMeasured()
{
    QFETCH(int, dotsPerInch);
    // 96 dpi gives 1/15 pixel per twip, so the 3000 by 600 twip page becomes an image of 200 by 40
    // pixels.
    const double pixelsPerTwip = dotsPerInch / 1440.0;
    QImage image(qCeil(3000 * pixelsPerTwip), qCeil(600 * pixelsPerTwip), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dotsPerInch / 0.0254));
    image.setDotsPerMeterY(qRound(dotsPerInch / 0.0254));
    QPainter painter(&image);
    PainterSurface surface(OutputSurface::Kind::Window, {3000, 600});
    surface.setPainter(&painter);
    surface.clearPage();
    surface.setFontSize(9);
    // A "W" at 9 points is narrower than 720 twips, so the first tab ends at 720 and the second at
    // 1440. The stops count from the start of the text, not from the page edge.
    QCOMPARE(surface.textWidth(u"W\t"_s), 720.0);
    QCOMPARE(surface.textWidth(u"W\tW"_s), 720.0 + surface.textWidth(u"W"_s));
    QCOMPARE(surface.textWidth(u"W\t\t"_s), 1440.0);
    surface.setCurrentX(300);
    surface.setCurrentY(100);
    surface.printLine(u"W\tW"_s);
    painter.end();

    // The columns holding ink, in runs: one run per letter.
    QList<int> runStarts;
    bool inRun = false;
    for (int x = 0; x < image.width(); ++x) {
        bool ink = false;
        for (int y = 0; y < image.height() && !ink; ++y)
            ink = qGray(image.pixel(x, y)) < 160;
        // A run starts at an inked column that follows a blank one. The strokes of a "W" are
        // joined, so each letter makes one run, and the gap left by the tab parts the two.
        if (ink && !inRun)
            runStarts << x;
        inRun = ink;
    }
    QCOMPARE(runStarts.size(), 2);
    const double expected = (300 + surface.textWidth(u"W\t"_s)) * pixelsPerTwip;
    // The slack is one pixel for rounding plus 30 twips for the blank space in front of a letter's
    // ink. At 96 dpi the second letter is expected at 1020 / 15 = 68 px, give or take 3.
    QVERIFY2(std::abs(runStarts.at(1) - expected) <= 1 + 30 * pixelsPerTwip,
             qPrintable(u"drawn at %1 px, measured at %2 px"_s.arg(runStarts.at(1)).arg(expected)));
}

void TestSurfaces::oneDocumentPerEndDocument()
{
    QTemporaryDir dir;
    // Declaration order matters: the surface uses the sink and the sink writes into the folder, so
    // they must be destroyed in the reverse order.
    PdfFolderSink sink(dir.path());
    // The margins are in points, 18 on each side, which takes 36 from the A4 width of 595. The
    // remaining 559 points are 11180 twips.
    QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18));
    DocumentSurface surface(layout, sink);
    // The surface is the printable area, where the painter has its origin.
    QCOMPARE(qRound(surface.width()),
             qRound((QPageSize(QPageSize::A4).sizePoints().width() - 36) * 20.0));

    // The test never begins a document itself: printing does so through the sink when needed, and
    // endDocument closes it. newPage stays within the same document.
    surface.printLine(u"First contract, sheet 1"_s);
    surface.newPage();
    surface.printLine(u"First contract, sheet 2"_s);
    surface.endDocument();
    surface.printLine(u"Second contract"_s);
    surface.endDocument();
    surface.endDocument(); // nothing drawn since the last one: no empty document

    QVERIFY(surface.outcome());
    QCOMPARE(surface.documentsFinished(), 2);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    // The names come from the sink's counter, so 1.pdf must hold the two sheets of the first
    // contract and 2.pdf the single sheet of the second.
    const QByteArray first = readAll(dir.filePath(u"1.pdf"_s));
    const QByteArray second = readAll(dir.filePath(u"2.pdf"_s));
    QVERIFY(first.startsWith("%PDF"));
    QCOMPARE(pdfPageCount(first), 2);
    QCOMPARE(pdfPageCount(second), 1);
}

// Fonts and text painting need a GUI application object, which this macro creates.
QTEST_MAIN(TestSurfaces)
#include "tst_surfaces.moc"
