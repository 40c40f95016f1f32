#include "ReferenceLineBreak.h"

#include "generation/LineBreaker.h"
#include "generation/PainterSurface.h"
#include "generation/RecordingSurface.h"

#include <QTest>

#include <memory>
#include <random>

using namespace Qt::StringLiterals;

namespace {

// Characters of uneven widths: each character code gets its own width between 20 and 130 twips
// (per 9 points), CR and LF included.
class VariedSurface final : public OutputSurface {
public:
    VariedSurface() : OutputSurface(Kind::Window) {}
    double width() const override { return 9000; }
    double height() const override { return 6000; }
    double textWidth(const QString& text) const override
    {
        double total = 0;
        for (const QChar c : text)
            total += (20 + (c.unicode() * 37) % 111) * fontSize() / 9.0;
        return total;
    }
    double textHeight(const QString&) const override { return fontSize() * 20; }

protected:
    void drawText(double, double, const QString&) override {}
    void drawLine(double, double, double, double, const QColor&) override {}
    void clear() override {}
    void startNewSheet() override {}
    void finishDocument() override {}
};

QString visible(const QString& text)
{
    QString shown = text;
    shown.replace(u'\r', u"<CR>"_s).replace(u'\n', u"<LF>"_s);
    return shown;
}

// Words whose width does not simply grow with every character added: letters outside the Basic
// Multilingual Plane, letters with combining marks, emoji with modifiers and joined by ZWJ, flags,
// Arabic (its letters change shape with their neighbours) and tabs.
QString generateMixedWord(std::mt19937& random, int length)
{
    static const QStringList parts{
        u"\U0001D400"_s,           // mathematical bold capital A: a surrogate pair
        u"\U0001D41A\U0001D41B"_s, // two more of them
        u"e\u0301"_s,              // e with a combining acute
        u"a\u0308\u0323"_s,        // a with two combining marks
        u"\u0301"_s,               // a combining mark on whatever precedes it
        u"\U0001F44D\U0001F3FD"_s, // thumbs up with a skin tone
        u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s, // a family: a ZWJ sequence
        u"\u2764\uFE0F"_s,                               // heart with its emoji selector
        u"\U0001F1E9\U0001F1EA"_s,                       // a flag: two regional indicators
        u"\u0628\u0633\u0645"_s,                         // Arabic letters that join
        u"\u0627\u0644\u0644\u0647"_s,
        u"\u0644\u0627"_s, // lam alef: a ligature
        u"\u0645\u064E"_s, // Arabic letter with a vowel mark
        u"\t"_s,
        u"x"_s,
        u"W"_s,
    };
    QString word;
    for (int i = 0; i < length; ++i)
        word += parts.at(std::uniform_int_distribution<int>(0, int(parts.size()) - 1)(random));
    return word;
}

// Pieces of contract text built from words of every length (some far wider than a line), single
// blanks and runs of blanks, CR LF, doubled CR LF, lone CR, lone LF and LF CR; with `mixed`, half
// of the words are of generateMixedWord().
QString generatePiece(std::mt19937& random, bool mixed)
{
    static const QString letters =
        u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,;:'\"-()<>%$\u00e9\u00fc\u00df"_s;
    const auto pick = [&random](int from, int to) {
        return std::uniform_int_distribution<int>(from, to)(random);
    };
    QString piece;
    const int parts = pick(1, 40);
    for (int part = 0; part < parts; ++part) {
        const int kind = pick(0, 13);
        if (kind <= 5 && mixed && pick(0, 1) == 1) {
            piece += generateMixedWord(random, kind == 5 ? pick(1, 60) : pick(1, 6));
        } else if (kind <= 5) {
            const int length = kind == 5 ? pick(1, 160) : pick(1, 14);
            for (int i = 0; i < length; ++i)
                piece += letters.at(pick(0, int(letters.size()) - 1));
        } else if (kind <= 7) {
            piece += u' ';
        } else if (kind == 8) {
            piece += QString(pick(2, 9), u' ');
        } else if (kind == 9) {
            piece += u"\r\n"_s;
        } else if (kind == 10) {
            piece += u"\r\n\r\n"_s;
        } else if (kind == 11) {
            piece += u'\r';
        } else if (kind == 12) {
            piece += u'\n';
        } else {
            piece += u"\n\r"_s;
        }
    }
    return piece;
}

} // namespace

class TestLineBreaker : public QObject {
    Q_OBJECT

private slots:
    void sameLinesAsTheRule_data();
    void sameLinesAsTheRule();
    void cachedWidthsAreReused();
};

void TestLineBreaker::sameLinesAsTheRule_data()
{
    QTest::addColumn<QString>("surfaceKind");
    QTest::addColumn<double>("wrapLimit");
    QTest::addColumn<int>("pieces");
    QTest::addColumn<bool>("mixed");

    const QList<std::pair<const char*, double>> limits{{"page width", 7900},
                                                       {"half page", 3000},
                                                       {"a few characters", 250},
                                                       {"narrower than a character", 40},
                                                       {"nothing fits", -300}};
    for (const char* surface : {"fixed", "varied", "arial"}) {
        for (const auto& [name, limit] : limits) {
            // The real font measures slowly with the reference rule; fewer pieces keep it quick.
            const int pieces = qstrcmp(surface, "arial") == 0 ? 120 : 300;
            QTest::addRow("%s, %s", surface, name)
                << QString::fromLatin1(surface) << limit << pieces << false;
        }
    }
    // Text whose width is not monotonic in its length, on the real font, where that shows.
    for (const auto& [name, limit] : limits) {
        QTest::addRow("arial, mixed scripts, %s", name)
            << u"arial"_s << limit << (limit > 1000 ? 400 : 150) << true;
    }
}

// The fast breaker gives every line of a few hundred generated pieces exactly the length the
// rule, measured character by character, gives: from the start of each piece to its end, and
// with a stop position (the next page's start) for the first line and for the later lines.
void TestLineBreaker::sameLinesAsTheRule()
{
    QFETCH(QString, surfaceKind);
    QFETCH(double, wrapLimit);
    QFETCH(int, pieces);
    QFETCH(bool, mixed);

    std::unique_ptr<OutputSurface> surface;
    if (surfaceKind == u"fixed"_s)
        surface = std::make_unique<RecordingSurface>(OutputSurface::Kind::Window, 9000, 6000);
    else if (surfaceKind == u"varied"_s)
        surface = std::make_unique<VariedSurface>();
    else
        surface = std::make_unique<PainterSurface>(OutputSurface::Kind::Window, QSizeF(9000, 6000));
    surface->setFontSize(9);

    std::mt19937 random(20240305);
    LineBreaker breaker;
    qint64 referenceMeasurements = 0;
    qint64 lines = 0;

    const auto check = [&](const QString& piece, qsizetype y, BreakStops stops) -> qsizetype {
        const ReferenceBreak expected =
            referenceBreakLine(*surface, piece, y, wrapLimit, stops.growStop, stops.backOffStop);
        const qsizetype actual = breaker.breakLine(*surface, piece, y, wrapLimit, stops);
        referenceMeasurements += expected.measurements;
        ++lines;
        if (actual != expected.length || actual < 1) {
            QTest::qFail(
                qPrintable(u"line from %1 of \"%2\" (grow stop %3, back-off stop %4): "
                           "%5 characters, the rule gives %6"_s.arg(
                               QString::number(y), visible(piece), QString::number(stops.growStop),
                               QString::number(stops.backOffStop), QString::number(actual),
                               QString::number(expected.length))),
                __FILE__, __LINE__);
            return -1;
        }
        return actual;
    };

    for (int n = 0; n < pieces; ++n) {
        const QString piece = generatePiece(random, mixed);
        // Half of the pieces are announced, as the layout does, so that the breaker follows the
        // piece's CR LFs from line to line; the others are searched afresh for every line.
        if (n % 2 == 0)
            breaker.startPiece(piece);

        // Every line of the piece, as the run lays it out.
        for (qsizetype y = 1; y <= piece.size();) {
            const qsizetype length = check(piece, y, {});
            if (length < 0)
                return;
            y += length;
        }

        // As a page draws it when the next page begins at `stop`: the first line from a random
        // start, then the later lines up to the stop.
        const qsizetype stop =
            std::uniform_int_distribution<qsizetype>(2, piece.size() + 1)(random);
        qsizetype y = std::uniform_int_distribution<qsizetype>(1, stop - 1)(random);
        qsizetype length = check(piece, y, {0, stop});
        while (length > 0 && y + length != stop && y + length <= piece.size()) {
            y += length;
            length = check(piece, y, {stop, 0});
        }
        if (length < 0)
            return;
    }

    qInfo("%lld lines: %lld measurements by the rule, %lld by the breaker", lines,
          referenceMeasurements, breaker.measurements());
    // Text of joining scripts is measured cluster by cluster, as the rule does; the rest is
    // searched.
    if (wrapLimit > 1000)
        QVERIFY(breaker.measurements() * (mixed ? 2 : 4) < referenceMeasurements);
}

void TestLineBreaker::cachedWidthsAreReused()
{
    RecordingSurface surface(OutputSurface::Kind::Window, 9000, 6000);
    LineBreaker breaker;
    const QString text = u"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz"_s;
    QCOMPARE(breaker.breakLine(surface, text, 1, 3000), 34);
    const qint64 measured = breaker.measurements();
    QVERIFY(measured > 0);

    // The same text again (the next record): no new measurement, the same line.
    QCOMPARE(breaker.breakLine(surface, QString(text), 1, 3000), 34);
    QCOMPARE(breaker.measurements(), measured);

    // Another font measures differently, so nothing measured before may be used.
    surface.setFontSize(10);
    QCOMPARE(breaker.breakLine(surface, text, 1, 3000), 30);
    QVERIFY(breaker.measurements() > measured);
}

QTEST_MAIN(TestLineBreaker)
#include "tst_linebreaker.moc"
