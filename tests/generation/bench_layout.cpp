#include "LayoutFixture.h"
#include "ReferenceLineBreak.h"

#include "generation/ContractLayout.h"
#include "generation/GenerationState.h"
#include "generation/LineBreaker.h"
#include "generation/PainterSurface.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The contract window's page: 640 x 720 pixels at 96 dots per inch.
const QSizeF windowSize(9600, 10800);
constexpr int recordCount = 1000;

const QString clause =
    u"The centre provides care for <<F2>> <<F1>> on the days agreed in this contract, and the "
    "parent agrees to pay the fee of <<F4>> each week in advance. "_s;
const QString terms =
    u"Fees are reviewed once a year, and the centre gives four weeks' notice of any change. A day "
    "missed through illness or holiday is charged at the full rate, since the place is kept. "_s;

} // namespace

// A two-page contract with placeholders, laid out for a thousand records on the window, and one
// page of it drawn.
class BenchLayout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void windowRunOverAThousandRecords();
    void drawOnePage();
    void breakOneContract_data();
    void breakOneContract();
    void layOutALongPieceWithoutLineBreaks();

private:
    std::unique_ptr<LayoutFixture> m_fixture;
};

void BenchLayout::initTestCase()
{
    m_fixture = std::make_unique<LayoutFixture>();
    LayoutFixture& f = *m_fixture;
    QVERIFY(f.ok());

    QList<QuestionRow> rows;
    for (int r = 1; r <= 8; ++r) {
        QuestionRow row;
        row.answers[1] = clause + terms;
        row.answers[2] = terms;
        row.end = u"%1. "_s.arg(r) + terms + u"\r\n"_s;
        rows << row;
    }
    QVERIFY(
        f.makeType(u"Care"_s, u"Dear <<F2>> <<F1>>,\r\n\r\n"_s + clause + terms + u"\r\n"_s, rows));
    f.setChosenAnswers({1, 2, 1, 2, 1, 2, 1, 2});
    QStringList records;
    for (int i = 0; i < recordCount; ++i)
        records << u"Family%1,Child%1,%1 Main Street,$%2.00"_s.arg(i).arg(100 + i % 50);
    QVERIFY(f.setRecords(records));

    // Every record takes two pages.
    PainterSurface window(OutputSurface::Kind::Window, windowSize);
    QVERIFY(f.build(window));
    QCOMPARE(f.state.pageStarts().size(), 2 * recordCount + 1);
    QCOMPARE(f.state.pageStart(2)->position, 1);
}

void BenchLayout::windowRunOverAThousandRecords()
{
    LayoutFixture& f = *m_fixture;
    // The window's invisible run measures only: no painter.
    PainterSurface window(OutputSurface::Kind::Window, windowSize);
    QBENCHMARK
    {
        QVERIFY(f.build(window));
    }
    QCOMPARE(f.cursor.pageNumber, 2 * recordCount + 1);
}

void BenchLayout::drawOnePage()
{
    LayoutFixture& f = *m_fixture;
    QImage image(640, 720, QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(96 / 0.0254));
    image.setDotsPerMeterY(qRound(96 / 0.0254));
    QPainter painter(&image);
    PainterSurface window(OutputSurface::Kind::Window, windowSize);
    window.setPainter(&painter);
    ContractLayout layout = f.layout();

    // The first page of the 500th record: header, body and footer.
    const int page = 2 * 499;
    QBENCHMARK
    {
        layout.drawPage(page, window);
    }
    QVERIFY(layout.cursor().pageDone);
}

void BenchLayout::breakOneContract_data()
{
    QTest::addColumn<bool>("everyCandidate");
    QTest::newRow("measuring every candidate") << true;
    QTest::newRow("line breaker") << false;
}

// Breaking the text of one two-page contract into lines, as the rule does it measuring every
// candidate, and as the line breaker does it (its width cache starting empty each time).
void BenchLayout::breakOneContract()
{
    QFETCH(bool, everyCandidate);
    LayoutFixture& f = *m_fixture;
    PainterSurface window(OutputSurface::Kind::Window, windowSize);
    const double wrapLimit = pageGeometry(window).wrapLimit;

    QStringList pieces{
        f.state.fillPlaceholders(u"Dear <<F2>> <<F1>>,\r\n\r\n"_s + clause + terms, 0, true)};
    for (int r = 1; r <= 8; ++r) {
        pieces << f.state.fillPlaceholders(r % 2 ? clause + terms : terms, 0, true);
        pieces << u"%1. "_s.arg(r) + terms + u"\r\n"_s;
    }

    const auto breakAll = [&](auto breakLine) {
        QList<qsizetype> lengths;
        for (const QString& piece : pieces) {
            for (qsizetype y = 1; y <= piece.size(); y += lengths.last())
                lengths << breakLine(piece, y);
        }
        return lengths;
    };
    const auto byTheRule = [&](const QString& piece, qsizetype y) {
        return referenceBreakLine(window, piece, y, wrapLimit).length;
    };
    const QList<qsizetype> expected = breakAll(byTheRule);
    QVERIFY(expected.size() > 40);

    QList<qsizetype> lengths;
    QBENCHMARK
    {
        if (everyCandidate) {
            lengths = breakAll(byTheRule);
        } else {
            LineBreaker breaker;
            lengths = breakAll([&](const QString& piece, qsizetype y) {
                return breaker.breakLine(window, piece, y, wrapLimit);
            });
        }
    }
    QCOMPARE(lengths, expected);
}

// One body text of five million characters without a CR LF (a pasted document, a field gone
// wrong), laid out on the window: the time grows with the text's length, not with its square.
void BenchLayout::layOutALongPieceWithoutLineBreaks()
{
    LayoutFixture f;
    QVERIFY(f.ok());
    const QStringList words{u"agreement"_s, u"of"_s, u"the"_s,  u"centre"_s, u"fees"_s,
                            u"reviewed"_s,  u"a"_s,  u"year"_s, u"notice"_s};
    QString text;
    text.reserve(5'000'100);
    for (qsizetype i = 0; text.size() < 5'000'000; ++i)
        text += words.at(i % words.size()) + u' ';
    text.truncate(5'000'000);
    QVERIFY(f.makeType(u"Long"_s, text, {}));
    QVERIFY(f.setRecords({u"Family,Child"_s}));

    PainterSurface window(OutputSurface::Kind::Window, windowSize);
    QBENCHMARK
    {
        QVERIFY(f.build(window));
    }
    QVERIFY(laidOutPages(f.state) > 1000);
}

QTEST_MAIN(BenchLayout)
#include "bench_layout.moc"
