/*
 * Checks three free functions that work on placeholders: one fills them into a text, one reads the
 * number from their characters, and one reports where they stand. Each check is a table: the slot
 * ending in _data adds the rows, and Qt Test then runs the slot of the same name once per row. The
 * filling and scanning tables share several texts, so a change to how a span is read shows up in
 * both.
 */
#include "generation/Placeholders.h"

#include <QStringList>
#include <QTest>

using namespace Qt::StringLiterals;

// Filling "<<Fn>>" placeholders of contract text from the fields of one record.
class TestPlaceholders : public QObject {
    Q_OBJECT

private slots:
    void fillPlaceholders_data();
    void fillPlaceholders();
    void placeholderNumber_data();
    void placeholderNumber();
    void scanPlaceholders_data();
    void scanPlaceholders();
};

void TestPlaceholders::fillPlaceholders_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<bool>("exportConfigured");
    QTest::addColumn<QString>("expected");

    const QStringList smith{u"Smith"_s, u"John"_s, u"12 Main St"_s};
    // Numbers count from 1, so <<F12>> reads index 11, which holds "f12". A reader that stopped
    // after one digit would give "f1" instead.
    QStringList twelve;
    for (int n = 1; n <= 12; ++n)
        twelve << u"f%1"_s.arg(n);

    QTest::newRow("two placeholders")
        << u"Dear <<F2>> <<F1>>"_s << smith << true << u"Dear John Smith"_s;
    QTest::newRow("adjacent") << u"<<F1>><<F2>>"_s << smith << true << u"SmithJohn"_s;
    // The field is shorter than the six characters it replaces. A scan that went on at the old
    // offset would start five characters too far and could miss the second placeholder.
    QTest::newRow("adjacent after a one-character field")
        << u"<<F1>><<F2>>"_s << QStringList{u"X"_s, u"John"_s} << true << u"XJohn"_s;
    QTest::newRow("field with blanks") << u"<<F3>>"_s << smith << true << u"12 Main St"_s;
    QTest::newRow("inserted placeholder not filled again")
        << u"<<F1>>, <<F2>>"_s << QStringList{u"<<F2>>"_s, u"John"_s} << true << u"<<F2>>, John"_s;
    // Filling must go on in the original text: scanned again, "<<F and <<F2>>" would count as a
    // single span without a number, and John would be lost.
    QTest::newRow("inserted unterminated placeholder does not stop the scan")
        << u"<<F1>> and <<F2>>"_s << QStringList{u"<<F"_s, u"John"_s} << true << u"<<F and John"_s;
    QTest::newRow("two-digit number") << u"<<F12>>"_s << twelve << true << u"f12"_s;
    QTest::newRow("three digits read as two") << u"<<F123>>."_s << twelve << true << u"f12."_s;
    // The span covers all 15 characters. Its number is read from "1 ", and the rest, the inner
    // "<<F2" included, disappears with it.
    QTest::newRow("one span up to the first >>")
        << u"<<F1 and <<F2>>"_s << smith << true << u"Smith"_s;
    QTest::newRow("lower-case f is text") << u"<<f1>>"_s << smith << true << u"<<f1>>"_s;
    // A text of exactly one blank counts as empty, whether or not the export is configured; two
    // blanks are ordinary text.
    QTest::newRow("one blank") << u" "_s << smith << true << QString();
    QTest::newRow("one blank, not configured") << u" "_s << smith << false << QString();
    QTest::newRow("two blanks") << u"  "_s << smith << true << u"  "_s;
    QTest::newRow("empty") << QString() << smith << true << QString();
    QTest::newRow("unterminated at the end")
        << u"To <<F1>> at <<F3"_s << smith << true << u"To Smith at <<F3"_s;
    QTest::newRow("unterminated keeps later placeholders")
        << u"<<F1 x <<F2"_s << smith << true << u"<<F1 x <<F2"_s;
    // The blanks on both sides of the removed placeholder stay, which leaves two in a row.
    QTest::newRow("not configured removes")
        << u"To <<F1>> today"_s << smith << false << u"To  today"_s;
    QTest::newRow("not configured, no placeholder") << u"To you"_s << smith << false << u"To you"_s;
    QTest::newRow("not configured, bad number")
        << u"a<<Fx>>b<<F>>c"_s << smith << false << u"abc"_s;
    // The span starts at the second bracket, so one "<" stays in front and two ">" behind.
    QTest::newRow("extra angle brackets") << u"<<<F1>>>>"_s << smith << true << u"<Smith>>"_s;
    QTest::newRow("blank before digit") << u"<<F 2>>"_s << smith << true << u"John"_s;
    QTest::newRow("blank after digit") << u"<<F2 >>"_s << smith << true << u"John"_s;
    QTest::newRow("leading zero") << u"<<F02>>"_s << smith << true << u"John"_s;
    QTest::newRow("CR LF kept around")
        << u"A\r\n<<F2>>\r\n"_s << smith << true << u"A\r\nJohn\r\n"_s;

    // Numbers that name no field of the record give empty text; nothing fails.
    QTest::newRow("no number") << u"[<<F>>]"_s << smith << true << u"[]"_s;
    QTest::newRow("letter") << u"[<<Fx>>]"_s << smith << true << u"[]"_s;
    // Both characters after the F count, so "1x" is no number, although "2 " in an earlier row is.
    QTest::newRow("digit and letter") << u"[<<F1x>>]"_s << smith << true << u"[]"_s;
    QTest::newRow("tab is no blank") << u"[<<F1\t>>]"_s << smith << true << u"[]"_s;
    QTest::newRow("negative") << u"[<<F-1>>]"_s << smith << true << u"[]"_s;
    QTest::newRow("plus sign") << u"[<<F+1>>]"_s << smith << true << u"[]"_s;
    QTest::newRow("zero") << u"[<<F0>>]"_s << smith << true << u"[]"_s;
    QTest::newRow("beyond the record") << u"[<<F4>>]"_s << smith << true << u"[]"_s;
    QTest::newRow("two blanks") << u"[<<F  >>]"_s << smith << true << u"[]"_s;
    QTest::newRow("no record") << u"[<<F1>>]"_s << QStringList{} << true << u"[]"_s;
}

void TestPlaceholders::fillPlaceholders()
{
    QFETCH(QString, text);
    QFETCH(QStringList, fields);
    QFETCH(bool, exportConfigured);
    QFETCH(QString, expected);

    // Inside the class the slot hides the free function of the same name, so the call needs the
    // leading "::".
    const QString filled = ::fillPlaceholders(text, fields, exportConfigured);
    QCOMPARE(filled, expected);
    // The layout run and the page drawing must get the same text for the same piece.
    QCOMPARE(::fillPlaceholders(text, fields, exportConfigured), filled);
}

void TestPlaceholders::placeholderNumber_data()
{
    QTest::addColumn<QString>("characters");
    QTest::addColumn<int>("number"); // -1: no number

    QTest::newRow("digit") << u"7"_s << 7;
    QTest::newRow("two digits") << u"42"_s << 42;
    QTest::newRow("blanks around") << u" 4 "_s << 4;
    QTest::newRow("blank between") << u"4 2"_s << -1;
    QTest::newRow("blanks only") << u"  "_s << -1;
    QTest::newRow("empty") << QString() << -1;
    // QChar::isDigit() accepts this character, so a reader that relied on it would let it through.
    QTest::newRow("Arabic-Indic digit") << u"\u0663"_s << -1;
    // This value fits into an int, so its length rules it out, not an overflow.
    QTest::newRow("too long") << u"1234567890"_s << -1;
}

void TestPlaceholders::placeholderNumber()
{
    QFETCH(QString, characters);
    QFETCH(int, number);
    const std::optional<int> read = ::placeholderNumber(characters);
    QCOMPARE(read.value_or(-1), number);
}

void TestPlaceholders::scanPlaceholders_data()
{
    QTest::addColumn<QString>("text");
    // Each span as "start+length:field", field "-" for none; "open" ends a span without ">>".
    QTest::addColumn<QStringList>("spans");

    // "Dear " fills positions 0 to 4, so the first span starts at 5; its six characters and one
    // blank put the second at 12.
    QTest::newRow("two") << u"Dear <<F2>> <<F1>>"_s << QStringList{u"5+6:2"_s, u"12+6:1"_s};
    QTest::newRow("three digits read as two")
        << u"<<F123>>"_s << QStringList{u"0+8:12 ignoring 1"_s};
    QTest::newRow("one span up to the first >>")
        << u"<<F1 and <<F2>>"_s << QStringList{u"0+15:1 ignoring 8"_s};
    QTest::newRow("no number") << u"<<F>><<Fx>>"_s << QStringList{u"0+5:-"_s, u"5+6:-"_s};
    // An open span reaches to the end of the text: four characters from position 7.
    QTest::newRow("not closed") << u"<<F1>> <<F2"_s << QStringList{u"0+6:1"_s, u"7+4:open"_s};
    QTest::newRow("small f is no span") << u"<<f1>>"_s << QStringList{};
}

void TestPlaceholders::scanPlaceholders()
{
    QFETCH(QString, text);
    QFETCH(QStringList, spans);

    QStringList found;
    for (const PlaceholderSpan& span : ::scanPlaceholders(text)) {
        // Being closed is tested first, so an open span shows as "open" even when digits follow
        // its F.
        const QString field = !span.closed ? u"open"_s
                              : span.field ? QString::number(*span.field)
                                           : u"-"_s;
        found << u"%1+%2:%3"_s.arg(QString::number(span.start), QString::number(span.length),
                                   field);
        if (span.ignoredLength() > 0)
            found.last() += u" ignoring %1"_s.arg(span.ignoredLength());
    }
    QCOMPARE(found, spans);
}

// Only strings are handled, so the test runs on a QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(TestPlaceholders)
#include "tst_placeholders.moc"
