/*
 * Checks the reading of export files from raw bytes to named records, one stage at a time and then
 * as a whole. The in-memory stages come first: bytes are decoded to text, text is cut into lines,
 * a line into fields, and the fields fill an identification template. Other tests write bytes to a
 * temporary file and compare what the file readers return with those stages or with literal
 * expectations. The last tests start at the office profile in a store, which names the export
 * file, and check the messages the user gets when that path fails. Tests share no state: those
 * that touch the disk create their own directory or store.
 */
#include "ScriptedUiServices.h"
#include "StoreFixture.h"
#include "generation/ExportFile.h"
#include "generation/GenerationMessages.h"
#include "store/OfficeProfileTable.h"
#include "store/Store.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Reading export files: decoding, lines, fields, identification texts and the messages.
class TestExportFile : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs each private slot as a test. A slot whose name ends in _data is not a test
    // itself: it fills the table for the slot of the same name without the suffix, which then runs
    // once for each row. The two names must therefore change together.
    void splitExportLine_data();
    void splitExportLine();
    void identifyRecord_data();
    void identifyRecord();
    void decodeExportBytes_data();
    void decodeExportBytes();
    void splitExportLines_data();
    void splitExportLines();
    void filesFromOtherSystemsGiveTheSameRecords_data();
    void filesFromOtherSystemsGiveTheSameRecords();
    void unreadablePathsGiveNothing();
    void aStreamedFileReadsAsAWhole_data();
    void aStreamedFileReadsAsAWhole();
    void recordsAreNumberedAsTheyStreamPast();
    void filesThatAreNotTextAreRefused_data();
    void filesThatAreNotTextAreRefused();
    void hostileBytesNeverBreakTheReader_data();
    void hostileBytesNeverBreakTheReader();
    void problemMessages_data();
    void problemMessages();
    void openExportFileReportsEachProblem();
    void unreadableProfileIsAStoreFailure();
};

// A field that begins with a quote loses its first and its last character, whatever the last one
// is; other fields stay as they are. firstLoneQuote is the zero-based index of the first field
// made of a single quote, or -1 when there is none.
void TestExportFile::splitExportLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<int>("firstLoneQuote");

    QTest::newRow("plain") << u"a,b,c"_s << QStringList{u"a"_s, u"b"_s, u"c"_s} << -1;
    QTest::newRow("quoted") << u"\"Smith\",\"Jane\",12"_s
                            << QStringList{u"Smith"_s, u"Jane"_s, u"12"_s} << -1;
    QTest::newRow("empty middle") << u"a,,c"_s << QStringList{u"a"_s, {}, u"c"_s} << -1;
    QTest::newRow("comma at end") << u"a,b,"_s << QStringList{u"a"_s, u"b"_s, {}} << -1;
    QTest::newRow("only commas") << u",,,"_s << QStringList{{}, {}, {}, {}} << -1;
    QTest::newRow("empty line") << QString() << QStringList{QString()} << -1;
    // Quotes do not protect a comma. The pieces are "a and b": the first begins with a quote and
    // loses both its characters, the second begins with b and keeps its quote.
    QTest::newRow("comma inside quotes splits")
        << u"\"a,b\""_s << QStringList{QString(), u"b\""_s} << -1;
    // The last character goes without a check that it is a quote, so the h of Smith is lost.
    QTest::newRow("no closing quote loses last character")
        << u"\"Smith"_s << QStringList{u"Smit"_s} << -1;
    QTest::newRow("two quotes first") << u"\"\",a"_s << QStringList{{}, u"a"_s} << -1;
    QTest::newRow("two quotes last") << u"a,\"\""_s << QStringList{u"a"_s, {}} << -1;
    QTest::newRow("doubled quotes mean nothing")
        << u"\"a\"\"b\",c"_s << QStringList{u"a\"\"b"_s, u"c"_s} << -1;
    QTest::newRow("quotes inside an unquoted field")
        << u"a\"b\",c"_s << QStringList{u"a\"b\""_s, u"c"_s} << -1;
    // Only the very first character counts: after a blank, the quotes are ordinary text and stay.
    QTest::newRow("blank before quote is not quoted")
        << u" \"x\",y"_s << QStringList{u" \"x\""_s, u"y"_s} << -1;
    QTest::newRow("blanks kept") << u" a , b "_s << QStringList{u" a "_s, u" b "_s} << -1;
    QTest::newRow("non-ASCII") << u"Zoë,€5,\"Ærø\""_s << QStringList{u"Zoë"_s, u"€5"_s, u"Ærø"_s}
                               << -1;
    // A lone quote has no second character to lose. Its field comes back empty and its index, here
    // 1, is reported, which makes the line invalid although its other fields are still filled.
    QTest::newRow("lone quote in the middle")
        << u"a,\",c"_s << QStringList{u"a"_s, {}, u"c"_s} << 1;
    QTest::newRow("lone quote at the end") << u"a,b,\""_s << QStringList{u"a"_s, u"b"_s, {}} << 2;
    QTest::newRow("lone quote first") << u"\",a"_s << QStringList{{}, u"a"_s} << 0;
    QTest::newRow("line of one quote") << u"\""_s << QStringList{QString()} << 0;
    // Fields 1 and 2 are both lone quotes; the lower index is the one reported.
    QTest::newRow("first of two lone quotes")
        << u"a,\",\",b"_s << QStringList{u"a"_s, {}, {}, u"b"_s} << 1;
}

void TestExportFile::splitExportLine()
{
    QFETCH(QString, line);
    QFETCH(QStringList, fields);
    QFETCH(int, firstLoneQuote);

    // The leading :: is needed because the test method has the same name and would hide the
    // function under test.
    const SplitExportLine split = ::splitExportLine(line);
    QCOMPARE(split.fields, fields);
    QCOMPARE(split.firstLoneQuote, firstLoneQuote);
    QCOMPARE(split.isValid(), firstLoneQuote < 0);
    // Holds for any line, since each comma splits: three commas give four fields, and an empty
    // line gives one empty field.
    QCOMPARE(split.fields.size(), line.count(u',') + 1);
}

// A placeholder is <<F, a field number counted from 1, and >>, with F in either case. Text that
// does not match exactly, or a number without a field, stays in the result as it was written.
void TestExportFile::identifyRecord_data()
{
    QTest::addColumn<QString>("identifierTemplate");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");

    const QString doeJane = u"Doe,Jane"_s;
    QTest::newRow("two fields") << u"<<F2>>, <<F1>>"_s << doeJane << u"Jane, Doe"_s;
    QTest::newRow("lower-case f") << u"<<f1>>"_s << doeJane << u"Doe"_s;
    QTest::newRow("number beyond the fields") << u"<<F3>>"_s << doeJane << u"<<F3>>"_s;
    QTest::newRow("leading zero") << u"<<F01>>"_s << doeJane << u"<<F01>>"_s;
    QTest::newRow("zero") << u"<<F0>>"_s << doeJane << u"<<F0>>"_s;
    QTest::newRow("blank in number") << u"<<F 1>>"_s << doeJane << u"<<F 1>>"_s;
    QTest::newRow("repeated") << u"<<F1>>/<<f1>>"_s << doeJane << u"Doe/Doe"_s;
    QTest::newRow("unterminated") << u"<<F1>> <<F2"_s << doeJane << u"Doe <<F2"_s;
    // The match starts at the second bracket, so one bracket on each side is left over as plain
    // text.
    QTest::newRow("extra angle brackets") << u"<<<F1>>>"_s << doeJane << u"<Doe>"_s;
    QTest::newRow("no placeholders") << u"Client"_s << doeJane << u"Client"_s;
    QTest::newRow("blank template") << u" "_s << doeJane << u" "_s;
    QTest::newRow("empty template") << QString() << doeJane << QString();
    // All the digits are read before the field is looked up: <<F10>> is the tenth field, j, and
    // not the first field followed by a zero.
    QTest::newRow("two digits") << u"<<F10>>-<<F1>>"_s << u"a,b,c,d,e,f,g,h,i,j"_s << u"j-a"_s;
    QTest::newRow("quoted fields") << u"<<F2>> <<F1>>"_s << u"\"Doe\",\"Jane\""_s << u"Jane Doe"_s;
    QTest::newRow("lone quote gives empty text")
        << u"<<F1>>/<<F2>>/<<F3>>"_s << u"a,\",c"_s << u"a//c"_s;
    // Replacement is a single pass over the template. The inserted <<F2>> stays as it is, and the
    // second field does not leak into the result.
    QTest::newRow("field text is not searched again")
        << u"<<F1>>"_s << u"<<F2>>,secret"_s << u"<<F2>>"_s;
    // Inserting <<F in front of 2>> spells a placeholder that was not in the template. It must
    // stay text; a second pass would turn it into x.
    QTest::newRow("field text does not join the template")
        << u"<<F1>>2>>"_s << u"<<F,x"_s << u"<<F2>>"_s;
}

void TestExportFile::identifyRecord()
{
    QFETCH(QString, identifierTemplate);
    QFETCH(QString, line);
    QFETCH(QString, expected);
    QCOMPARE(::identifyRecord(line, identifierTemplate), expected);
}

// Bytes with a UTF-16 mark are decoded as UTF-16, bytes that are well-formed UTF-8 as UTF-8, and
// the rest as Windows-1252. The choice holds for the whole input, so one malformed sequence turns
// all of it into Windows-1252.
void TestExportFile::decodeExportBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("ASCII") << QByteArray("Doe,Jane") << u"Doe,Jane"_s;
    QTest::newRow("UTF-8") << QByteArray("Zo\xC3\xAB,\xE2\x82\xAC") << u"Zoë,€"_s;
    QTest::newRow("UTF-8 beyond the BMP") << QByteArray("\xF0\x9F\x98\x80") << u"\U0001F600"_s;
    QTest::newRow("Windows-1252") << QByteArray("Zo\xEB,\x80") << u"Zoë,€"_s;
    // The length is given because the bytes contain NULs, at which QByteArray would otherwise
    // stop: 2 for the mark and 2 for each of the 7 characters make 16.
    QTest::newRow("UTF-16 little-endian with its mark")
        << QByteArray("\xFF\xFEZ\0o\0\xEB\0,\0\xAC\x20\r\0\n\0", 16) << u"Zoë,€\r\n"_s;
    QTest::newRow("UTF-16 big-endian with its mark")
        << QByteArray("\xFE\xFF\0Z\0o\0\xEB\0,\x20\xAC", 12) << u"Zoë,€"_s;
    // The units D83D and DE00 are a surrogate pair: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
    QTest::newRow("UTF-16 beyond the BMP")
        << QByteArray("\xFF\xFE\x3D\xD8\x00\xDE", 6) << u"\U0001F600"_s;
    QTest::newRow("Windows-1252 0x80-0x9F")
        << QByteArray("\x82\x8A\x91\x92\x93\x94\x96\x97\x99\x9F")
        << u"\u201A\u0160\u2018\u2019\u201C\u201D\u2013\u2014\u2122\u0178"_s;
    // Windows-1252 assigns no character to these five bytes. Each becomes the code point of the
    // same value, so the fallback loses no byte.
    QTest::newRow("unassigned 1252 bytes")
        << QByteArray("\x81\x8D\x8F\x90\x9D") << u"\u0081\u008D\u008F\u0090\u009D"_s;
    QTest::newRow("Latin-1 range") << QByteArray("\xA0\xC6\xFF") << u"\u00A0Æÿ"_s;
    // The literal is in two parts because a hex escape takes all the hex digits that follow it:
    // the D of Doe would otherwise join \xBF.
    QTest::newRow("BOM dropped") << QByteArray("\xEF\xBB\xBF"
                                               "Doe")
                                 << u"Doe"_s;
    // The mark does not settle the encoding: it is removed, the remaining bytes prove not to be
    // UTF-8, and they are read as Windows-1252.
    QTest::newRow("BOM dropped before 1252") << QByteArray("\xEF\xBB\xBFZo\xEB") << u"Zoë"_s;
    QTest::newRow("only the first BOM") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                                                      "a")
                                        << u"\uFEFFa"_s;
    QTest::newRow("overlong is not UTF-8") << QByteArray("\xC0\xAF") << u"À¯"_s;
    QTest::newRow("surrogate is not UTF-8") << QByteArray("\xED\xA0\x80") << u"í\u00A0€"_s;
    // A sequence cut off at the end makes the input malformed, so E2 and 82 are read as two
    // Windows-1252 characters instead of being dropped or replaced.
    QTest::newRow("truncated sequence") << QByteArray("a\xE2\x82") << u"aâ‚"_s;
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << u"ô\u0090€€"_s;
    QTest::newRow("NUL kept") << QByteArray("a\0b", 3) << QString::fromUtf16(u"a\0b", 3);
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestExportFile::decodeExportBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(::decodeExportBytes(bytes), text);
}

// A break ends a line rather than separating two, so a final break adds no empty line. CR LF
// counts as one break, a CR or LF by itself also as one.
void TestExportFile::splitExportLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("CR LF") << u"a\r\nb\r\n"_s << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("LF") << u"a\nb\n"_s << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("lone CR") << u"a\rb\r"_s << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("no break at the end") << u"a\r\nb"_s << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("empty line between") << u"a\r\n\r\nb"_s << QStringList{u"a"_s, {}, u"b"_s};
    QTest::newRow("mixed") << u"a\nb\r\nc\rd"_s << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
    // Only the order CR LF is joined. Here LF ends a, and CR then ends an empty line.
    QTest::newRow("LF CR is two breaks") << u"a\n\rb"_s << QStringList{u"a"_s, {}, u"b"_s};
    QTest::newRow("only a break") << u"\r\n"_s << QStringList{QString()};
    QTest::newRow("nothing") << QString() << QStringList{};
}

void TestExportFile::splitExportLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(::splitExportLines(text), lines);
}

// The rows hold the same two records with different encodings, marks and line breaks; the test
// expects identical lines from all of them.
void TestExportFile::filesFromOtherSystemsGiveTheSameRecords_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("Windows-1252, CR LF") << QByteArray("\"Zo\xEB\",Smith,\x80 12\r\n"
                                                       "x,\"y\"\r\n");
    QTest::newRow("UTF-8, LF") << QByteArray("\"Zo\xC3\xAB\",Smith,\xE2\x82\xAC 12\nx,\"y\"\n");
    QTest::newRow("UTF-8 with BOM, CR LF, no final break")
        << QByteArray("\xEF\xBB\xBF\"Zo\xC3\xAB\",Smith,\xE2\x82\xAC 12\r\nx,\"y\"");
    QTest::newRow("Windows-1252, CR") << QByteArray("\"Zo\xEB\",Smith,\x80 12\rx,\"y\"\r");
}

void TestExportFile::filesFromOtherSystemsGiveTheSameRecords()
{
    QFETCH(QByteArray, bytes);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"export.txt"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    // Closing flushes what QFile still buffers. Without it the reader, which opens the path for
    // itself, could find a shorter file.
    file.close();

    const Result<QStringList> lines = readExportLines(path);
    QVERIFY(lines);
    // The extra parentheses keep the commas inside the braces from being taken as separate macro
    // arguments.
    QCOMPARE(*lines, (QStringList{u"\"Zoë\",Smith,€ 12"_s, u"x,\"y\""_s}));
    QCOMPARE(::splitExportLine(lines->at(0)).fields,
             (QStringList{u"Zoë"_s, u"Smith"_s, u"€ 12"_s}));
    QCOMPARE(::identifyRecord(lines->at(0), u"<<F2>>, <<F1>>"_s), u"Smith, Zoë"_s);
}

void TestExportFile::aStreamedFileReadsAsAWhole_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // The reader takes the file a mebibyte at a time: each row puts something on that edge.
    const qsizetype edge = 1 << 20;
    // One byte short of the edge, so the first byte appended to it is the last of the first chunk
    // and the next one opens the second chunk.
    const QByteArray first = QByteArray(edge - 1, 'a');
    // CR ends the first chunk and LF starts the second. The reader has to remember the CR, or the
    // LF would count as a further break and add an empty line.
    QTest::newRow("CR LF split by the edge") << first + "\r\nsecond,line\r\n";
    // The opposite case: the CR on the edge is a complete break, and the s that starts the next
    // chunk must not be swallowed as if it were an LF.
    QTest::newRow("lone CR before the edge") << first + "\rsecond\r\rthird";
    QTest::newRow("UTF-8 letter split by the edge") << first + "\xC3\xAB,b\n\xE2\x82\xAC\n";
    // Two bytes of the letter fall on each side of the edge: F0 9F before it, 98 80 after it.
    QTest::newRow("four-byte letter split by the edge")
        << QByteArray(edge - 2, 'a') + "\xF0\x9F\x98\x80\nz";
    // The first chunk is plain ASCII and fits either encoding. The bytes that rule out UTF-8 come
    // only in the second chunk, yet the result must match a decision made over the whole file.
    QTest::newRow("Windows-1252 only after the first chunk")
        << QByteArray(edge + 10, 'a') + "\n\xEBl\xE8ve\n";
    QTest::newRow("file ends inside a UTF-8 letter") << QByteArray(edge + 3, 'a') + "\n\xE2\x82";
    // The mark's 3 bytes and edge - 4 letters make edge - 1 bytes, which puts the CR last in the
    // first chunk. The second mark starts a line, not the file, and so stays in the text.
    QTest::newRow("UTF-8 mark, CR LF on the edge")
        << "\xEF\xBB\xBF" + QByteArray(edge - 4, 'a') + "\r\n\xEF\xBB\xBFx\n";
    // The second chunk carries no mark, so the encoding found in the first has to be kept. The
    // units are copied in the machine's own byte order, which agrees with the FF FE mark on a
    // little-endian machine.
    QString wide = QString(edge / 2 + 1, u'w') + u"\r\nZo\u00EB\r\n"_s;
    QByteArray utf16("\xFF\xFE");
    utf16.append(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2);
    QTest::newRow("UTF-16 split by the edge") << utf16;
}

// Decoding and splitting the same bytes in memory gives the expected lines, so the streamed reader
// is held to the rules the tests above establish. Comparing the sizes first makes a lost or added
// line show up as two numbers.
void TestExportFile::aStreamedFileReadsAsAWhole()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"export.txt"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();

    const Result<QStringList> lines = readExportLines(path);
    QVERIFY(lines);
    const QStringList whole = ::splitExportLines(::decodeExportBytes(bytes));
    QCOMPARE(lines->size(), whole.size());
    QVERIFY(*lines == whole);
}

// The empty line and the line x are passed over: they get no call and use up no number, so
// Brown,Tom is record 2 and the count is 3, not 5.
void TestExportFile::recordsAreNumberedAsTheyStreamPast()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"export.txt"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Smith,Jane\r\n\r\nx\r\nBrown,Tom\r\nNguyen,Lan\r\n");
    file.close();

    QStringList heard;
    const Result<int> count = readExportRecords(path, [&](int number, const QString& line) {
        heard << QString::number(number) + u' ' + line;
    });
    QVERIFY(count);
    QCOMPARE(*count, 3);
    QCOMPARE(heard, (QStringList{u"1 Smith,Jane"_s, u"2 Brown,Tom"_s, u"3 Nguyen,Lan"_s}));

    // Opening with WriteOnly alone truncates the file, so the records written earlier are gone
    // before the control characters are written.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("Smith,\x01\x02Jane\r\n"));
    file.close();
    QVERIFY(!readExportRecords(path, [](int, const QString&) {}));
}

void TestExportFile::unreadablePathsGiveNothing()
{
    QTemporaryDir dir;
    // An empty path is a failure, not an empty list of lines.
    QVERIFY(!readExportLines(QString()));
    // The failure names the path it could not read.
    for (const QString& path : {dir.filePath(u"missing.txt"_s), dir.path()}) {
        const Result<QStringList> lines = readExportLines(path);
        QVERIFY2(!lines, qPrintable(path));
        QCOMPARE(lines.failure().file, path);
        QVERIFY(!lines.failure().message.isEmpty());
    }

    // A file without a byte in it can be read: the result is a success that holds no lines, which
    // callers can tell apart from a failure.
    const QString empty = dir.filePath(u"empty.txt"_s);
    QFile file(empty);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const Result<QStringList> lines = readExportLines(empty);
    QVERIFY(lines);
    QVERIFY(lines->isEmpty());
}

void TestExportFile::filesThatAreNotTextAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("isText");

    QByteArray random(1 << 20, Qt::Uninitialized);
    // The fixed seed produces the same bytes in each run, so a failure can be repeated.
    QRandomGenerator generator(7);
    for (char& byte : random)
        byte = char(generator.generate() & 0xFF);
    QByteArray controls;
    for (int i = 0; i < 200; ++i)
        controls += "\x01\x02a\x1B";

    QTest::newRow("random bytes") << random << false;
    // decodeExportBytes keeps a NUL as a character; the refusal comes from the check made when a
    // file is read.
    QTest::newRow("a NUL byte") << QByteArray("Doe,Jane\r\nSmith,\0John\r\n", 24) << false;
    QTest::newRow("mostly control characters") << controls << false;
    // Without the mark the bytes are not taken as UTF-16, and the NUL in each letter's second byte
    // gets the file refused.
    QTest::newRow("UTF-16 without its mark") << QByteArray("D\0o\0e\0,\0J\0", 10) << false;
    // Control characters are not forbidden outright: one among these two records passes, while two
    // in the 14 bytes that recordsAreNumberedAsTheyStreamPast writes do not.
    QTest::newRow("records with one stray control character")
        << QByteArray("Doe,Jane,12 Main Street,Springfield\r\nSmith,\x1AJohn,4 Elm Road,Shelby\r\n")
        << true;
    QTest::newRow("tabs") << QByteArray("Doe\tJane,1\r\n") << true;
    QTest::newRow("an end-of-file mark") << QByteArray("a,b\x1A") << true;
}

// A file that is not text is refused before its bytes become records.
void TestExportFile::filesThatAreNotTextAreRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, isText);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"export.mrg"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();

    const Result<QStringList> lines = readExportFile(path);
    QCOMPARE(bool(lines), isText);
    if (!isText)
        QCOMPARE(lines.failure().file, path);
}

// These inputs go straight to the in-memory functions, so no check for text turns them away first.
// They are chosen for size and for bytes that have a meaning to the splitter or the template.
void TestExportFile::hostileBytesNeverBreakTheReader_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QByteArray garbage(1 << 20, Qt::Uninitialized);
    QRandomGenerator random(20240611);
    for (char& byte : garbage)
        byte = char(random.bounded(256));
    QTest::newRow("binary garbage") << garbage;

    QTest::newRow("NUL bytes") << QByteArray("\0\0,\"\0\",\0\r\n\0", 11);
    // Eight bytes repeated 524,288 times make one line of 4 MiB, with 1,048,577 fields, the last
    // of them empty.
    QTest::newRow("line of several megabytes") << QByteArray("\"ab\",cd,").repeated(1 << 19);
    QTest::newRow("megabytes of commas") << QByteArray(3 << 20, ',');
    // One field with no comma. It begins with a quote and loses its two ends, but it is not a lone
    // quote.
    QTest::newRow("megabytes of quotes") << QByteArray(3 << 20, '"');
    // The first field is itself <<F1>>, so searching inserted text again would find the same
    // placeholder without end.
    QTest::newRow("megabytes of placeholders") << QByteArray("<<F1>>,").repeated(1 << 19);
}

void TestExportFile::hostileBytesNeverBreakTheReader()
{
    QFETCH(QByteArray, bytes);

    const QStringList lines = ::splitExportLines(::decodeExportBytes(bytes));
    qsizetype fields = 0;
    for (const QString& line : lines) {
        const SplitExportLine split = ::splitExportLine(line);
        QCOMPARE(split.fields.size(), line.count(u',') + 1);
        fields += split.fields.size();
        // The template is short, as the office profile keeps it; the line may be anything.
        const QString identifierTemplate = u"<<F1>> <<F2>> <<f3>>"_s;
        const QString identification = ::identifyRecord(line, identifierTemplate);
        // Each of the three placeholders is replaced at most once, by a field that is no longer
        // than the line. Text that was expanded a second time could exceed this bound.
        QVERIFY(identification.size() <= identifierTemplate.size() + 3 * line.size());
    }
    // Even an empty line yields one field, so there can never be fewer fields than lines.
    QVERIFY(fields >= lines.size());
}

// The texts are compared exactly, including the two blanks between sentences and the missing full
// stop after "file". ProfileUnreadable has no row because its message depends on the store;
// unreadableProfileIsAStoreFailure checks it.
void TestExportFile::problemMessages_data()
{
    QTest::addColumn<ExportFileProblem>("problem");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");

    QTest::newRow("not specified")
        << ExportFileProblem::NotSpecified
        << u"No export file specified.  Please define the export file by selecting userinfo from "
           "the configuration menu."_s
        << u"No Export File!"_s;
    QTest::newRow("invalid")
        << ExportFileProblem::Invalid
        << u"Export file is invalid or does not exist.  Please define the export file by "
           "selecting userinfo from the configuration menu."_s
        << u"Invalid Export File!"_s;
    QTest::newRow("no records") << ExportFileProblem::NoRecords
                                << u"No records in the export file.  Please recreate the export "
                                   "file"_s
                                << u"Empty Export File!"_s;
}

void TestExportFile::problemMessages()
{
    QFETCH(ExportFileProblem, problem);
    QFETCH(QString, text);
    QFETCH(QString, title);

    ScriptedUiServices ui;
    showExportFileProblem(ui, problem);
    QCOMPARE(ui.messages.size(), 1);
    QCOMPARE(ui.messages.at(0).text, text);
    QCOMPARE(ui.messages.at(0).title, title);
    QCOMPARE(ui.messages.at(0).buttons, MessageButtons::Ok);
    QCOMPARE(ui.messages.at(0).icon, MessageIcon::Exclamation);
}

// The path is not passed in: each round stores it in the office profile, and openExportFile reads
// it back from there. Either lines come back and no message is shown, or nothing comes back and
// exactly one message is.
void TestExportFile::openExportFileReportsEachProblem()
{
    StoreFixture fixture;
    QVERIFY(fixture.isReady());
    Store& store = fixture.store();

    const QString exportPath = fixture.filePath(u"clients.txt"_s);
    QFile file(exportPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Doe,Jane\r\nRoe,Rick\r\n");
    file.close();

    // A case without a problem is one where the file must open.
    struct Case {
        const char* name;
        NullableText fpath;
        std::optional<ExportFileProblem> problem;
    };
    const Case cases[] = {
        {"Null FPath", std::nullopt, ExportFileProblem::NotSpecified},
        {"missing file", fixture.filePath(u"gone.txt"_s), ExportFileProblem::Invalid},
        {"a folder", fixture.folder(), ExportFileProblem::Invalid},
        {"readable file", exportPath, std::nullopt},
    };
    for (const Case& c : cases) {
        OfficeProfileRow row{u" "_s, u" "_s, u" "_s, u" "_s, c.fpath, u" "_s};
        const Result<void> written = writeOfficeProfileRow(store, row);
        QVERIFY2(written, failureText(written).constData());
        // Created anew for each case, so the messages counted below belong to this case alone.
        ScriptedUiServices ui;
        const std::optional<QStringList> lines = openExportFile(store, ui);
        if (c.problem) {
            // The cases share one test function, so the name is what tells which one failed. A
            // failed check returns from the function, and the cases after it do not run.
            QVERIFY2(!lines, c.name);
            QCOMPARE(ui.messageTexts(), QStringList{exportFileProblemText(*c.problem)});
            QCOMPARE(ui.messages.at(0).title, exportFileProblemTitle(*c.problem));
        } else {
            QVERIFY2(lines, c.name);
            QCOMPARE(*lines, (QStringList{u"Doe,Jane"_s, u"Roe,Rick"_s}));
            QVERIFY(ui.messages.isEmpty());
        }
    }
}

void TestExportFile::unreadableProfileIsAStoreFailure()
{
    // An office profile that cannot be read is not an export file left unnamed: the user is told
    // that the store could not be read and why, in the store's own words.
    StoreFixture fixture;
    QVERIFY(fixture.isReady());
    Store& store = fixture.store();
    // With the table gone the query itself fails. That differs from a missing row, which the
    // optional inside the Result can express without a failure.
    QVERIFY(store.exec(u"DROP TABLE Userinfo"_s));
    const Result<std::optional<OfficeProfileRow>> profile = readOfficeProfileRow(store);
    QVERIFY(!profile);

    ExportFileError error;
    // The reason comes back through the error argument, since the return value only shows that
    // there is no file to use.
    QVERIFY(!configuredExportFile(store, &error));
    QCOMPARE(error.problem, ExportFileProblem::ProfileUnreadable);
    // A null second argument is accepted, and the call still gives no lines.
    QVERIFY(!openExportFile(store, nullptr));

    ScriptedUiServices ui;
    QVERIFY(!openExportFile(store, ui));
    QCOMPARE(ui.messages.size(), 1);
    const QString text = ui.messages.at(0).text;
    // The profile was read directly above to obtain the store's own message, which the text shown
    // to the user must contain together with the store's path.
    QVERIFY2(text.contains(profile.failure().message), qPrintable(text));
    QVERIFY2(text.contains(store.path()), qPrintable(text));
    QVERIFY(text != exportFileProblemText(ExportFileProblem::NotSpecified));
    QCOMPARE(ui.messages.at(0).title, u"Store Error"_s);
    QCOMPARE(ui.messages.at(0).icon, MessageIcon::Exclamation);
}

// Starts a QCoreApplication without a GUI, which is enough because ScriptedUiServices records
// messages in place of real dialogs. The moc include after it is needed because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestExportFile)
#include "tst_exportfile.moc"
