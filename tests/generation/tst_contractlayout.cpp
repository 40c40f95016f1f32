#include "LayoutFixture.h"

#include "generation/ContractLayout.h"
#include "generation/GenerationState.h"
#include "generation/PainterSurface.h"
#include "generation/RecordingSurface.h"

#include <QElapsedTimer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Op = RecordingSurface::Operation;

// The recording surface measures 90 twips a character and 180 a line at 9 points. A window of
// 2000 x 3495 twips wraps lines that are no longer narrower than 900 twips (10 characters) and
// breaks the page when a line ends below 2000: a header takes 1520 twips, so a contract's first
// page holds 3 lines of text and every later page 12.
constexpr double windowWidth = 2000;
constexpr double windowHeight = 3495;
// The same page on paper: the page breaks below 2000 as well.
constexpr double paperHeight = 3550;

struct DrawnText {
    double x = 0;
    double y = 0;
    QString text;
    friend bool operator==(const DrawnText&, const DrawnText&) = default;
};
using Page = QList<DrawnText>;

// The texts drawn, page by page: a page ends at ClearPage, NewPage or EndDocument; empty pages are
// left out.
QList<Page> pagesOf(const RecordingSurface& surface)
{
    QList<Page> pages;
    Page page;
    for (const Op& op : surface.operations()) {
        if (op.type == Op::Type::Text) {
            page << DrawnText{op.x, op.y, op.text};
        } else if (op.type == Op::Type::ClearPage || op.type == Op::Type::NewPage ||
                   op.type == Op::Type::EndDocument) {
            if (!page.isEmpty())
                pages << page;
            page.clear();
        }
    }
    if (!page.isEmpty())
        pages << page;
    return pages;
}

QStringList textsOf(const Page& page)
{
    QStringList texts;
    for (const DrawnText& drawn : page)
        texts << drawn.text;
    return texts;
}

// A window surface with the real fonts that keeps what it draws, page by page.
class LoggingPainterSurface final : public PainterSurface {
public:
    explicit LoggingPainterSurface(const QSizeF& size) : PainterSurface(Kind::Window, size) {}

    QList<Page> pages() const
    {
        QList<Page> all = m_pages;
        if (!m_page.isEmpty())
            all << m_page;
        return all;
    }
    void forget()
    {
        m_pages.clear();
        m_page.clear();
    }

    // It logs every line, painter or not.
    bool drawsText() const override { return true; }

protected:
    void drawText(double x, double y, const QString& text) override
    {
        m_page << DrawnText{x, y, text};
    }
    void clear() override
    {
        if (!m_page.isEmpty())
            m_pages << m_page;
        m_page.clear();
    }

private:
    QList<Page> m_pages;
    Page m_page;
};

// "<prefix> 1" CR LF "<prefix> 2" ... : one printed line each.
QString numberedLines(int count, const QString& prefix)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << prefix + u' ' + QString::number(i);
    return lines.join(u"\r\n"_s);
}

const QStringList headerTexts{u"Little Acorns"_s, u"1 Oak Lane"_s, u"Elmford"_s, u"555 0100"_s,
                              u"AGREEMENT"_s};

} // namespace

// Shows page start table entries in failure messages.
char* toString(const std::optional<PageStart>& entry)
{
    if (!entry)
        return QTest::toString(u"(no entry)"_s);
    const QString piece = entry->tag.piece == Piece::Opening ? u"opening"_s
                          : entry->tag.piece == Piece::Body  ? u"body"_s
                                                            : u"answer %1"_s.arg(entry->tag.answer);
    return QTest::toString(u"(%1, row %2, position %3, record %4)"_s.arg(
        piece, QString::number(entry->row), QString::number(entry->position),
        QString::number(entry->record)));
}

class TestContractLayout : public QObject {
    Q_OBJECT

private slots:
    void breaksLines_data();
    void breaksLines();
    void pieceEndingAtThePageLimit();
    void twoRecordsOfTwoPages();
    void threeRecordsOnThePrinter();
    void everyPageShowsTheRunsLines_data();
    void everyPageShowsTheRunsLines();
    void bodyLinesKeepClearOfTheFooterRule();
    void headerAndFooter();
    void printCentredOnEachSurface();
    void headerUsesTheBodyFace();
    void runStartsTheTableAnew();
    void missingAnswersLayOutTheBodyText_data();
    void missingAnswersLayOutTheBodyText();
    void emptyRecordFileLaysOutNothing();
    void lastPageWithoutText();
    void noExportFileMakesOneContract();
    void malformedRecordEndsTheRun();
    void aContractThatWouldFillGigabytesIsRefused();
};

void TestContractLayout::breaksLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    // The limit is 900 twips, that is 10 characters.
    QTest::newRow("long word") << u"abcdefghijklmnopqrstuvwxy"_s
                               << QStringList{u"abcdefghij"_s, u"klmnopqrst"_s, u"uvwxy"_s};
    // A line that starts at the blank where the line before broke does not draw that blank.
    QTest::newRow("break at a blank")
        << u"aaaa bbbbbbbbb"_s << QStringList{u"aaaa"_s, u"bbbbbbbbb"_s};
    QTest::newRow("over-wide candidate kept whole")
        << u"abcdefghij klm"_s << QStringList{u"abcdefghij"_s, u"klm"_s};
    QTest::newRow("run of blanks loses only the blank of the break")
        << u"aaaaaaaaa   bbb"_s << QStringList{u"aaaaaaaaa "_s, u" bbb"_s};
    QTest::newRow("blank after CR LF is the text's own")
        << u"abc\r\n def"_s << QStringList{u"abc"_s, u" def"_s};
    QTest::newRow("blank opening the piece is the text's own")
        << u" abc"_s << QStringList{u" abc"_s};
    // Lines hold whole characters: a surrogate pair (two of the surface's characters wide) and a
    // letter with its combining mark stay together.
    QTest::newRow("letters outside the Basic Multilingual Plane")
        << u"a\U0001D400\U0001D400\U0001D400\U0001D400\U0001D400\U0001D400\U0001D400\U0001D400"_s
        << QStringList{u"a\U0001D400\U0001D400\U0001D400\U0001D400\U0001D400"_s,
                       u"\U0001D400\U0001D400\U0001D400"_s};
    QTest::newRow("combining mark")
        << u"abcdefghie\u0301xyz"_s << QStringList{u"abcdefghie\u0301"_s, u"xyz"_s};
    QTest::newRow("one trailing character")
        << u"abc efghijk"_s << QStringList{u"abc efghij"_s, u"k"_s};
    QTest::newRow("two trailing characters")
        << u"abc efghijkl"_s << QStringList{u"abc"_s, u"efghijkl"_s};
    QTest::newRow("CR LF") << u"abc\r\ndef"_s << QStringList{u"abc"_s, u"def"_s};
    QTest::newRow("doubled CR LF") << u"abc\r\n\r\ndef"_s << QStringList{u"abc"_s, u""_s, u"def"_s};
    QTest::newRow("lone CR within a line") << u"abc\rdef"_s << QStringList{u"abcdef"_s};
    QTest::newRow("lone LF within a line") << u"abc\ndef"_s << QStringList{u"abcdef"_s};
    QTest::newRow("lone CR as the break")
        << u"abcdefg\rhijk"_s << QStringList{u"abcdefg"_s, u"hijk"_s};
    QTest::newRow("lone LF as the break")
        << u"abcdefg\nhijk"_s << QStringList{u"abcdefg"_s, u"hijk"_s};
    QTest::newRow("trailing CR LF prints nothing more") << u"abc\r\n"_s << QStringList{u"abc"_s};
    QTest::newRow("empty piece") << QString() << QStringList();
    QTest::newRow("single blank") << u" "_s << QStringList();
}

void TestContractLayout::breaksLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);

    LayoutFixture f;
    ContractLayout layout = f.layout();
    RecordingSurface window(OutputSurface::Kind::Window, windowWidth, 100000);
    layout.layOutPiece(text, PieceTag::opening(), window);

    QStringList printed;
    for (const Op& op : window.operations()) {
        QCOMPARE(op.type, Op::Type::Text);
        QCOMPARE(op.x, 300.0);
        printed << op.text;
    }
    QCOMPARE(printed, lines);
    // An empty piece leaves the cursor where it stood; a piece moves it to its last line.
    QCOMPARE(layout.cursor().lineStart == 1, lines.size() <= 1);
}

void TestContractLayout::pieceEndingAtThePageLimit()
{
    // The opening text fills the first page exactly: it does not break the page. The next piece's
    // first line still goes on that page, below the limit, and the page breaks after it.
    LayoutFixture f;
    QVERIFY(f.ok());
    QVERIFY(f.makeType(u"Care"_s, numberedLines(3, u"line"_s),
                       {{{}, numberedLines(2, u"end"_s)}, {{}, u"last"_s}}));
    QVERIFY(f.setRecords({u"Smith,John"_s}));
    RecordingSurface window(OutputSurface::Kind::Window, windowWidth, windowHeight);
    QVERIFY(f.build(window));

    const QList<QStringList> pages = window.pageTexts();
    QCOMPARE(pages.size(), 2);
    QCOMPARE(pages.at(0).mid(5), (QStringList{u"line 1"_s, u"line 2"_s, u"line 3"_s, u"end 1"_s}));
    QCOMPARE(pages.at(1), (QStringList{u"end 2"_s, u"last"_s}));
    QCOMPARE(f.state.pageStarts().size(), 3);
    QCOMPARE(f.state.pageStarts().at(1), (PageStart{PieceTag::body(), 0, 7, 0}));
    QCOMPARE(f.state.pageStarts().at(2), std::nullopt);
}

void TestContractLayout::twoRecordsOfTwoPages()
{
    LayoutFixture f;
    QVERIFY(f.ok());
    QVERIFY(f.makeType(u"Care"_s, numberedLines(5, u"line"_s), {}));
    QVERIFY(f.setRecords({u"Smith,John"_s, u"Doe,Jane"_s}));
    RecordingSurface window(OutputSurface::Kind::Window, windowWidth, windowHeight);
    QVERIFY(f.build(window));

    // Each page after a break begins at "line 4": position 24 of the opening text.
    const PageStartTable expected{PageStart{PieceTag::opening(), 0, 1, 0},
                                  PageStart{PieceTag::opening(), 0, 24, 0},
                                  PageStart{PieceTag::opening(), 0, 1, 1},
                                  PageStart{PieceTag::opening(), 0, 24, 1}, std::nullopt};
    QCOMPARE(f.state.pageStarts(), expected);
    QCOMPARE(laidOutPages(f.state), 4);
    QCOMPARE(f.cursor.pageNumber, 5);
    QCOMPARE(f.cursor.recordIndex, 2);
    QVERIFY(!f.state.isRecordFileOpen());

    // The window draws its pages after it has turned the filling of fields off.
    f.context.setExportConfigured(false);
    ContractLayout layout = f.layout();
    for (int page = 0; page < 4; ++page) {
        window.clearOperations();
        layout.drawPage(page, window);
        const QStringList texts = window.pageTexts().value(0);
        const bool firstOfRecord = page % 2 == 0;
        QCOMPARE(texts.contains(u"AGREEMENT"_s), firstOfRecord);
        const QStringList body = firstOfRecord ? QStringList{u"line 1"_s, u"line 2"_s, u"line 3"_s}
                                               : QStringList{u"line 4"_s, u"line 5"_s};
        QCOMPARE(texts.mid(firstOfRecord ? 5 : 0),
                 (body + QStringList{u"Page:  %1"_s.arg(page + 1), f.today()}));
        QCOMPARE(window.count(Op::Type::DisableNext), page == 3 ? 1 : 0);
    }
}

void TestContractLayout::threeRecordsOnThePrinter()
{
    LayoutFixture f;
    QVERIFY(f.ok());
    QVERIFY(f.makeType(u"Care"_s, numberedLines(5, u"line"_s), {}));
    QVERIFY(f.setRecords({u"a,b"_s, u"c,d"_s, u"e,f"_s}));
    RecordingSurface printer(OutputSurface::Kind::Printer, windowWidth, paperHeight);
    QVERIFY(f.build(printer));

    QCOMPARE(printer.count(Op::Type::EndDocument), 3);
    QCOMPARE(printer.count(Op::Type::NewPage), 3);
    QCOMPARE(printer.count(Op::Type::ClearPage), 0);
    QCOMPARE(printer.count(Op::Type::DisableNext), 0);

    // Per record: the first sheet with the header, the second with the footer, then EndDocument.
    const QList<QStringList> sheets = printer.pageTexts();
    QCOMPARE(sheets.size(), 6);
    for (int record = 0; record < 3; ++record) {
        QCOMPARE(sheets.at(2 * record),
                 (headerTexts + QStringList{u"line 1"_s, u"line 2"_s, u"line 3"_s}));
        QCOMPARE(sheets.at(2 * record + 1), (QStringList{u"line 4"_s, u"line 5"_s, f.today()}));
    }
    const QList<Op>& ops = printer.operations();
    for (qsizetype i = 0; i < ops.size(); ++i) {
        if (ops.at(i).type != Op::Type::EndDocument)
            continue;
        // Right before each EndDocument: the footer's rule and its date, on the paper's right.
        const Op& date = ops.at(i - 1);
        const Op& rule = ops.at(i - 2);
        QCOMPARE(rule.type, Op::Type::Line);
        QCOMPARE(rule.y, paperHeight - 1225);
        QCOMPARE(date.text, f.today());
        QCOMPARE(date.y, paperHeight - 1225 + 10);
        QCOMPARE(date.fontSize, 8.0);
        QCOMPARE(date.x, windowWidth - (f.today().size() + 6) * 80.0);
    }
    // Only the record starts are entered on paper.
    QCOMPARE(f.state.pageStarts(),
             (PageStartTable{PageStart{PieceTag::opening(), 0, 1, 0},
                             PageStart{PieceTag::opening(), 0, 1, 1},
                             PageStart{PieceTag::opening(), 0, 1, 2}, std::nullopt}));
}

// Wherever the last line of a page falls, at every window height, white stays between it and the
// footer's rule.
void TestContractLayout::bodyLinesKeepClearOfTheFooterRule()
{
    LayoutFixture f;
    QVERIFY(f.ok());
    QStringList lines;
    for (int i = 1; i <= 60; ++i)
        lines << u"Line %1 of the opening text."_s.arg(i);
    QVERIFY(f.makeType(u"Lines"_s, lines.join(u"\r\n"_s), {}));
    QVERIFY(f.setRecords({u"Smith,John"_s}));

    // One body line's height, 9 points of Arial: the heights below step through it.
    LoggingPainterSurface probe(QSizeF(9600, 4000));
    probe.setFontName(u"Arial"_s);
    probe.setFontSize(9);
    const double lineHeight = probe.textHeight(u"X"_s);
    QVERIFY(lineHeight > 100);

    for (double height = 4000; height < 4000 + lineHeight; height += 10) {
        LoggingPainterSurface surface(QSizeF(9600, height));
        QVERIFY(f.build(surface));
        const double rule = pageGeometry(surface).footerRuleY;
        ContractLayout layout = f.layout();
        for (int page = 0; f.state.pageStart(page); ++page) {
            surface.forget();
            layout.drawPage(page, surface);
            double lowestEnd = 0;
            for (const DrawnText& text : surface.pages().value(0)) {
                if (text.y < rule - 100)
                    lowestEnd = qMax(lowestEnd, text.y + lineHeight);
            }
            QVERIFY2(lowestEnd <= rule - 45,
                     qPrintable(u"height %1, page %2: the last line ends at %3, the rule is at %4"_s
                                    .arg(height)
                                    .arg(page + 1)
                                    .arg(lowestEnd)
                                    .arg(rule)));
        }
    }
}

void TestContractLayout::everyPageShowsTheRunsLines_data()
{
    QTest::addColumn<bool>("realFont");
    QTest::newRow("fixed metrics") << false;
    QTest::newRow("Arial") << true;
}

// A run over three records of a contract with answers, placeholders and pieces that span pages;
// then every page is drawn on its own. Each page shows exactly the lines, at exactly the places,
// that the run put on it.
void TestContractLayout::everyPageShowsTheRunsLines()
{
    QFETCH(bool, realFont);

    const QString words = u"The parent <<F2>> <<F1>> agrees that the centre cares for the child "
                          "on the days booked, and that fees are payable in advance. "_s;
    LayoutFixture f;
    QVERIFY(f.ok());
    QVERIFY(f.makeType(u"Care"_s,
                       u"Dear <<F2>> <<F1>>,\r\n\r\n"_s + words.repeated(realFont ? 6 : 2),
                       {{{{1, words.repeated(20)}, {2, u"Two days."_s}}, words},
                        {{{3, u"Fee: <<F3>>"_s}}, QString()},
                        {{{1, u"x"_s}}, u"Signed,\r\n\r\n<<F2>> <<F1>>"_s + words.repeated(4)}}));
    f.setChosenAnswers({1, 3, 2});
    QVERIFY(f.setRecords({u"Smith,John,$120"_s, u"\"Doe\",\"Jane\",$95"_s, u"Li,Ann,$0"_s}));

    std::unique_ptr<OutputSurface> surface;
    if (realFont)
        surface = std::make_unique<LoggingPainterSurface>(QSizeF(9600, 7200));
    else
        surface = std::make_unique<RecordingSurface>(OutputSurface::Kind::Window, 3800, 4800);
    const auto pages = [&] {
        return realFont ? static_cast<LoggingPainterSurface&>(*surface).pages()
                        : pagesOf(static_cast<RecordingSurface&>(*surface));
    };
    const auto forget = [&] {
        if (realFont)
            static_cast<LoggingPainterSurface&>(*surface).forget();
        else
            static_cast<RecordingSurface&>(*surface).clearOperations();
    };

    QVERIFY(f.build(*surface));
    const QList<Page> runPages = pages();
    const int pageCount = int(f.state.pageStarts().size()) - 1;
    QCOMPARE(runPages.size(), pageCount);
    QVERIFY2(pageCount >= 6, qPrintable(QString::number(pageCount)));
    // Every record begins a page of its own, and some page begins inside an answer text.
    const PageStart thirdRecordStart{PieceTag::opening(), 0, 1, 2};
    QCOMPARE(f.state.pageStarts().count(thirdRecordStart), 1);
    QVERIFY(std::any_of(f.state.pageStarts().cbegin(), f.state.pageStarts().cend(),
                        [](const std::optional<PageStart>& entry) {
                            return entry && entry->tag == PieceTag::ofAnswer(1);
                        }));

    const double footerTop = pageGeometry(*surface).footerRuleY - 20;
    ContractLayout layout = f.layout();
    for (int page = 0; page < pageCount; ++page) {
        forget();
        layout.drawPage(page, *surface);
        const QList<Page> drawn = pages();
        QCOMPARE(drawn.size(), 1);
        Page body;
        QStringList footer;
        for (const DrawnText& text : drawn.first()) {
            if (text.y >= footerTop)
                footer << text.text;
            else
                body << text;
        }
        QCOMPARE(textsOf(body), textsOf(runPages.at(page)));
        QCOMPARE(body, runPages.at(page));
        QCOMPARE(footer, (QStringList{u"Page:  %1"_s.arg(page + 1), f.today()}));
    }
    // The placeholders of each page come from its own record.
    QVERIFY(textsOf(runPages.first()).contains(u"Dear John Smith,"_s));
    const QString thirdRecordTexts =
        textsOf(runPages.at(int(f.state.pageStarts().indexOf(thirdRecordStart)))).join(u'|');
    QVERIFY(thirdRecordTexts.contains(u"Dear Ann Li,"_s));
}

void TestContractLayout::headerAndFooter()
{
    LayoutFixture f;
    QVERIFY(f.ok());
    ContractLayout layout = f.layout();
    RecordingSurface window(OutputSurface::Kind::Window, windowWidth, windowHeight);
    layout.drawHeader(window);
    layout.drawFooter(window, 6);

    const QList<Op>& ops = window.operations();
    QCOMPARE(ops.size(), 10);
    // Name 14 points bold, address and telephone 12 points, a rule, "AGREEMENT" in bold, a rule.
    const QList<double> sizes{14, 12, 12, 12, 12};
    const QList<double> tops{0, 280, 520, 760, 1140};
    const QList<int> textOps{0, 1, 2, 3, 5};
    for (int i = 0; i < 5; ++i) {
        const Op& op = ops.at(textOps.at(i));
        QCOMPARE(op.text, headerTexts.at(i));
        QCOMPARE(op.fontSize, sizes.at(i));
        QCOMPARE(op.bold, i == 0 || i == 4);
        QCOMPARE(op.y, tops.at(i));
        QCOMPARE(op.x, (windowWidth - op.text.size() * sizes.at(i) * 10) / 2);
    }
    QCOMPARE(ops.at(4).type, Op::Type::Line);
    QCOMPARE(ops.at(4).y, 1000.0);
    QCOMPARE(ops.at(4).x2, windowWidth);
    QCOMPARE(ops.at(6).type, Op::Type::Line);
    QCOMPARE(ops.at(6).y, 1450.0);

    // The window's footer: a rule across, the page number on the left and the date on the right
    // of one line just above it, 10 points.
    QCOMPARE(ops.at(7).type, Op::Type::Line);
    QCOMPARE(ops.at(7).y, windowHeight - 1270);
    QCOMPARE(ops.at(8).text, u"Page:  7"_s);
    QCOMPARE(ops.at(8).x, 25.0);
    QCOMPARE(ops.at(8).y, windowHeight - 1290);
    QCOMPARE(ops.at(8).fontSize, 10.0);
    QCOMPARE(ops.at(9).text, f.today());
    QCOMPARE(ops.at(9).y, windowHeight - 1290);
    QCOMPARE(ops.at(9).x, windowWidth - (f.today().size() * 100.0 + 100));
}

void TestContractLayout::printCentredOnEachSurface()
{
    LayoutFixture f;
    ContractLayout layout = f.layout();
    RecordingSurface window(OutputSurface::Kind::Window, 1800, 3000);
    RecordingSurface printer(OutputSurface::Kind::Printer, 1800, 3000);
    const QString full(20, u'W'); // 1800 twips at 9 points
    for (RecordingSurface* surface : {&window, &printer}) {
        layout.printCentred(full, *surface);
        layout.printCentred(u"abc"_s, *surface);
        QCOMPARE(surface->currentY(), 360.0);
    }
    // Centred over the rules on both: on paper the surface is the printable area.
    QCOMPARE(window.operations().at(0).x, 0.0);
    QCOMPARE(printer.operations().at(0).x, 0.0);
    QCOMPARE(window.operations().at(1).x, 765.0);
    QCOMPARE(printer.operations().at(1).x, 765.0);
}

void TestContractLayout::headerUsesTheBodyFace()
{
    // Whatever face the surface had before, the first header is measured and drawn in Arial like
    // every header drawn later, so the first page breaks where it is drawn.
    LayoutFixture f;
    QVERIFY(f.ok());
    QVERIFY(f.makeType(u"Care"_s, u"Opening"_s, {}));
    QVERIFY(f.setRecords({u"a"_s}));
    RecordingSurface window(OutputSurface::Kind::Window, windowWidth, windowHeight);
    window.setFontName(u"MS Sans Serif"_s);
    QVERIFY(f.build(window));

    QCOMPARE(window.count(Op::Type::Text), 6);
    for (const Op& op : window.operations()) {
        if (op.type == Op::Type::Text)
            QCOMPARE(op.fontName, u"Arial"_s);
    }
}

void TestContractLayout::runStartsTheTableAnew()
{
    // An earlier run left five entries; a run of one record on one page leaves the first page's
    // entry and the empty spare entry only.
    LayoutFixture f;
    QVERIFY(f.ok());
    QVERIFY(f.makeType(u"Care"_s, u"Opening"_s, {}));
    QVERIFY(f.setRecords({u"a"_s}));
    for (int i = 0; i < 5; ++i)
        f.state.setPageStart(i, {PieceTag::body(), 3, 40, 2});

    RecordingSurface window(OutputSurface::Kind::Window, windowWidth, windowHeight);
    QVERIFY(f.build(window));
    QCOMPARE(f.state.pageStarts(),
             (PageStartTable{PageStart{PieceTag::opening(), 0, 1, 0}, std::nullopt}));
    QCOMPARE(f.cursor.pageNumber, 2);

    ContractLayout layout = f.layout();
    window.clearOperations();
    layout.drawPage(0, window);
    QCOMPARE(window.count(Op::Type::DisableNext), 1);
}

void TestContractLayout::missingAnswersLayOutTheBodyText_data()
{
    QTest::addColumn<QList<int>>("chosenAnswers");
    QTest::addColumn<QStringList>("body");

    // Row r offers "a<r><n>" for answers 1 to 3; its body text is "e<r>".
    QTest::newRow("all answered") << QList<int>{2, 1, 3}
                                  << QStringList{u"a12"_s, u"e1"_s,  u"a21"_s,
                                                 u"e2"_s,  u"a33"_s, u"e3"_s};
    QTest::newRow("shorter list") << QList<int>{2}
                                  << QStringList{u"a12"_s, u"e1"_s, u"e2"_s, u"e3"_s};
    QTest::newRow("no answers") << QList<int>{} << QStringList{u"e1"_s, u"e2"_s, u"e3"_s};
    QTest::newRow("outside 1 to 7")
        << QList<int>{0, 8, -1} << QStringList{u"e1"_s, u"e2"_s, u"e3"_s};
    QTest::newRow("answer without text")
        << QList<int>{4, 3, 1} << QStringList{u"e1"_s, u"a23"_s, u"e2"_s, u"a31"_s, u"e3"_s};
}

void TestContractLayout::missingAnswersLayOutTheBodyText()
{
    QFETCH(QList<int>, chosenAnswers);
    QFETCH(QStringList, body);

    LayoutFixture f;
    QVERIFY(f.ok());
    QList<QuestionRow> rows;
    for (int r = 1; r <= 3; ++r) {
        QuestionRow row;
        for (int n = 1; n <= 3; ++n)
            row.answers[n] = u"a%1%2"_s.arg(r).arg(n);
        row.end = u"e%1"_s.arg(r);
        rows << row;
    }
    QVERIFY(f.makeType(u"Care"_s, QString(), rows));
    f.setChosenAnswers(chosenAnswers);
    QVERIFY(f.setRecords({u"a"_s}));

    RecordingSurface window(OutputSurface::Kind::Window, windowWidth, 100000);
    QVERIFY(f.build(window));
    QCOMPARE(window.pageTexts(), QList<QStringList>{headerTexts + body});

    ContractLayout layout = f.layout();
    window.clearOperations();
    layout.drawPage(0, window);
    QCOMPARE(window.pageTexts(),
             (QList<QStringList>{headerTexts + body + QStringList{u"Page:  1"_s, f.today()}}));
}

void TestContractLayout::emptyRecordFileLaysOutNothing()
{
    LayoutFixture f;
    QVERIFY(f.ok());
    QVERIFY(f.makeType(u"Care"_s, u"Opening"_s, {}));
    f.state.setPageStart(0, {PieceTag::opening(), 0, 1, 0});
    QVERIFY(f.setRecords({}));

    RecordingSurface window(OutputSurface::Kind::Window, windowWidth, windowHeight);
    QVERIFY(f.build(window));
    QVERIFY(window.operations().isEmpty());
    QVERIFY(f.state.pageStarts().isEmpty());
    QCOMPARE(laidOutPages(f.state), 0);
    QCOMPARE(f.cursor.pageNumber, 1);

    // Drawing a page of it shows an empty page that is the last one.
    ContractLayout layout = f.layout();
    layout.drawPage(0, window);
    QCOMPARE(window.count(Op::Type::Text), 0);
    QCOMPARE(window.count(Op::Type::DisableNext), 1);

    // So is a state whose record file is gone: it holds no record lines any more.
    QVERIFY(f.setRecords({u"Smith,Jane"_s}));
    f.state.removeRecordFile();
    QVERIFY(f.state.recordLines().isEmpty());
    window.clearOperations();
    QVERIFY(f.build(window));
    QVERIFY(window.operations().isEmpty());
    QVERIFY(f.state.pageStarts().isEmpty());
}

void TestContractLayout::lastPageWithoutText()
{
    // No opening text and no question rows: the page has header and footer only, and it is still
    // known to be the last page.
    LayoutFixture f;
    QVERIFY(f.ok());
    QVERIFY(f.makeType(u"Care"_s, QString(), {}));
    QVERIFY(f.setRecords({u"a"_s}));
    RecordingSurface window(OutputSurface::Kind::Window, windowWidth, windowHeight);
    QVERIFY(f.build(window));

    ContractLayout layout = f.layout();
    window.clearOperations();
    layout.drawPage(0, window);
    QCOMPARE(window.count(Op::Type::DisableNext), 1);
    QCOMPARE(window.pageTexts(),
             (QList<QStringList>{headerTexts + QStringList{u"Page:  1"_s, f.today()}}));
}

void TestContractLayout::noExportFileMakesOneContract()
{
    LayoutFixture f;
    QVERIFY(f.ok());
    QVERIFY(f.makeType(u"Care"_s, u"To <<F1>> today"_s, {}));
    QVERIFY(f.setRecords({u"Smith"_s, u"Doe"_s, u"Li"_s}));
    f.context.setExportConfigured(false);

    RecordingSurface window(OutputSurface::Kind::Window, windowWidth, 100000);
    QVERIFY(f.build(window));
    QCOMPARE(window.pageTexts(), QList<QStringList>{headerTexts + QStringList{u"To  today"_s}});
    QCOMPARE(f.state.recordCount(), 0);
    QCOMPARE(f.cursor.recordIndex, 1);
    QVERIFY(f.ui.messages.isEmpty());
}

void TestContractLayout::aContractThatWouldFillGigabytesIsRefused()
{
    // 100,000 placeholders of a 10,000-character field would make a contract of a billion
    // characters. The second record is the one: the run is refused before it is laid out, naming
    // the type and the record, and leaves no page.
    LayoutFixture f;
    QVERIFY(f.ok());
    QVERIFY(f.makeType(u"Care"_s, u"To <<F1>>"_s, {{{{1, u"<<F2>>"_s.repeated(100'000)}}, {}}}));
    f.setChosenAnswers({1});
    QVERIFY(f.setRecords({u"Smith,short"_s, u"Doe,"_s + QString(10'000, u'x')}));

    RecordingSurface window(OutputSurface::Kind::Window, windowWidth, windowHeight);
    QElapsedTimer timer;
    timer.start();
    const Result<RunReport> report = f.build(window);
    QVERIFY(timer.elapsed() < 20'000);
    QVERIFY(!report);
    QVERIFY2(report.failure().message.contains(u"type \"Care\" for record 2"_s),
             qPrintable(report.failure().message));
    QCOMPARE(laidOutPages(f.state), 0);
    QVERIFY(!f.state.isRecordFileOpen());
}

void TestContractLayout::malformedRecordEndsTheRun()
{
    // The second of three record lines holds a lone quote: it is reported once, its contract is
    // laid out with the placeholders removed, and the third record is not read. The first
    // record's pages are still drawn as the run laid them out, with its fields.
    LayoutFixture f;
    QVERIFY(f.ok());
    QVERIFY(f.makeType(u"Care"_s, u"To <<F1>> <<F2>>\r\n"_s + numberedLines(4, u"line"_s), {}));
    QVERIFY(f.setRecords({u"Smithfield,Johnathan"_s, u"Doe,\""_s, u"Li,Ann"_s}));

    RecordingSurface window(OutputSurface::Kind::Window, windowWidth, windowHeight);
    const Result<RunReport> report = f.build(window);
    QVERIFY(report);
    QVERIFY(report->malformedRecord);
    // The run reports and shows nothing, and leaves the program's setting to its caller.
    QVERIFY(f.ui.messages.isEmpty());
    QVERIFY(f.context.exportConfigured());
    QCOMPARE(f.cursor.recordIndex, 2);

    const QList<QStringList> runPages = window.pageTexts();
    QCOMPARE(runPages.size(), 4);
    QCOMPARE(runPages.at(0).mid(5), (QStringList{u"To"_s, u"Smithfiel"_s, u"d"_s}));
    QCOMPARE(runPages.at(2).mid(5), (QStringList{u"To  "_s, u"line 1"_s, u"line 2"_s}));

    // The window draws its pages after it has turned the filling of fields off.
    f.context.setExportConfigured(false);
    ContractLayout layout = f.layout();
    for (int page = 0; page < 4; ++page) {
        window.clearOperations();
        layout.drawPage(page, window);
        QCOMPARE(window.pageTexts().value(0).mid(0, runPages.at(page).size()), runPages.at(page));
    }
}

QTEST_MAIN(TestContractLayout)
#include "tst_contractlayout.moc"
