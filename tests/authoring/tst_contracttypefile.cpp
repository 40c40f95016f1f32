/*
 * Builds contract types in a fixture store, exports them to JSON files and imports such files
 * again, checking both the stored rows and the file bytes. Rows come from small builders.
 * Hand-made JSON comes from a template whose questions part is spliced in unchecked, so a test can
 * make it as faulty as it likes. An import ends in one of three ways, and the tests keep them
 * apart: a failure for an unusable file, a success carrying a refusal for an unusable name, or a
 * success with the new type and its findings. Store snapshots taken before and after prove that
 * the first two write nothing.
 */
#include "StoreFixture.h"
#include "StoreSnapshot.h"
#include "authoring/ContractTypeFile.h"
#include "store/ContractTypeTables.h"
#include "store/Store.h"
#include "store/StoreFile.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <string>

using namespace Qt::StringLiterals;

namespace {

// `count` times `letter`; a letter beyond the 16-bit range takes two UTF-16 units but is one
// character to the store.
QString repeated(char32_t letter, qsizetype count)
{
    // fromUcs4 is given a bare pointer here and reads up to the terminating zero, so `letter` must
    // not be zero. The count is of characters: 150 times 😀 gives a QString whose size() is 300.
    return QString::fromUcs4(std::u32string(std::size_t(count), letter).c_str());
}

ContractTypeRow opening(const NullableText& text)
{
    // The order number is left at the row's default; only question rows set one.
    ContractTypeRow row;
    row.fend = text;
    return row;
}

// Question row `number` with `answers` as (answer number, caption, text).
ContractTypeRow question(int number, const NullableText& text,
                         const QList<std::tuple<int, NullableText, NullableText>>& answers,
                         const NullableText& after)
{
    ContractTypeRow row;
    row.forder = number;
    row.fquests = text;
    for (const auto& [answer, caption, answerText] : answers) {
        // Answer numbers count from 1 and the arrays from 0, so answer 3 lands in fansw[2] and
        // ftext[2]. Answers that are not listed keep the row's default, which is how the tests
        // make gaps. A number below 1 or above the array's length would write outside it.
        row.fansw[answer - 1] = caption;
        row.ftext[answer - 1] = answerText;
    }
    row.fend = after;
    return row;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as a failure too. The file is closed when `file` goes out of scope, so
    // the bytes are there for the reader once this returns.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file of the format around `questions`, the JSON text of the questions list.
QByteArray fileAround(const QByteArray& questions, int version = 1,
                      const QByteArray& format = "quillmere-contract-type")
{
    // `questions` and `format` go in without escaping or checking. The name is the same each time,
    // so tests that import this file without another name get a type called Fees.
    return "{\"format\": \"" + format + "\", \"version\": " + QByteArray::number(version) +
           ", \"name\": \"Fees\", \"opening\": \"Dear <<F2>>,\", \"questions\": " + questions + "}";
}

} // namespace

// Contract types written as files and read into another store: the rows come back as they were,
// and every fault refuses the file with nothing written.
class TestContractTypeFile : public QObject, StoreFixtureTest {
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each data row, not just each test function, so every
    // row starts from a fresh fixture and may reuse the same type and file names.
    void init();
    void cleanup();

    void roundTrip_data();
    void roundTrip();
    void fileKeepsItsKeyOrder();
    void refusalsChangeNothing_data();
    void refusalsChangeNothing();
    void namesInUseAreRefused_data();
    void namesInUseAreRefused();
    void anExistingFileIsNotReplaced();
    void checkRunsOnTheNewType();

private:
    // Makes contract type `name` of the fixture's store with `rows`.
    void makeType(const QString& name, const QList<ContractTypeRow>& rows);
    // Reads the file and imports it as the command and the window do.
    Result<ContractTypeImport> importFile(Store& store, const QString& path,
                                          const std::optional<QString>& name = std::nullopt);
};

void TestContractTypeFile::init()
{
    QVERIFY(setUpFixture());
}

void TestContractTypeFile::cleanup()
{
    tearDownFixture();
}

void TestContractTypeFile::makeType(const QString& name, const QList<ContractTypeRow>& rows)
{
    // A failed check in here returns from this helper only, and the calling test runs on. The type
    // has to be created before its rows can be written.
    QVERIFY(createContractType(*m_store, name));
    for (const ContractTypeRow& row : rows) {
        const Result<void> written = writeContractTypeRow(*m_store, name, row);
        // The message is chosen by a conditional because QVERIFY2 may evaluate it even when the
        // check holds, and failure() is meant for a failed result only. The same pattern recurs in
        // the tests below.
        QVERIFY2(written, qPrintable(written ? QString() : written.failure().message));
    }
}

Result<ContractTypeImport> TestContractTypeFile::importFile(Store& store, const QString& path,
                                                            const std::optional<QString>& name)
{
    // A file that cannot be read ends here with the reader's failure, before the store is touched.
    // Without a `name` the type takes the one in the file.
    const Result<ContractTypeFileContent> content = readContractTypeFile(path);
    if (!content)
        return content.failure();
    return importContractType(store, *content, name);
}

void TestContractTypeFile::roundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<ContractTypeRow>>("rows");

    // Line ends and tabs must survive unchanged: a CR LF turned into a bare LF anywhere on the way
    // would make the rows differ.
    QTest::newRow("CR LF and tabs")
        << u"Enrolment"_s
        << QList<ContractTypeRow>{opening(u"Between\r\nthe Centre\tand <<F2>>\r\n"_s),
                                  question(1, u"Days?\r\n"_s,
                                           {{1, u"Five\tdays"_s, u"\r\n\tFull time.\r\n"_s}},
                                           u"\r\n\r\n2. Fees\r\n"_s)};
    QTest::newRow("non-ASCII, quotes and backslashes")
        << u"Größe \"Fees\" 日本 😀"_s
        << QList<ContractTypeRow>{opening(u"Ünïcödé € — “quoted” \\ back\\slash ✓ 😀"_s),
                                  question(1, u"Wählen Sie?"_s,
                                           {{1, u"Ja 😀"_s, u"Le tarif réduit s’applique."_s}},
                                           u"日本語のテキスト"_s)};
    // Null and text have to stay distinct on both sides of an answer: a caption without a text and
    // a text without a caption are each kept. A single space is text as well and must be neither
    // trimmed nor turned into null.
    QTest::newRow("Null next to text")
        << u"Nulls"_s
        << QList<ContractTypeRow>{opening(std::nullopt),
                                  question(1, std::nullopt,
                                           {{1, std::nullopt, u"text without a caption"_s},
                                            {2, u"caption without a text"_s, std::nullopt}},
                                           std::nullopt),
                                  question(2, u" "_s, {{1, u" "_s, u" "_s}}, u" "_s)};
    // Answers 1, 3 and 7 must return to their own slots instead of closing up to 1, 2 and 3, and a
    // question without answers must remain a question.
    QTest::newRow("answer gaps")
        << u"Gaps"_s
        << QList<ContractTypeRow>{
               opening(u"Opening"_s),
               question(1, u"Which?"_s,
                        {{1, u"One"_s, u"1"_s}, {3, u"Three"_s, u"3"_s}, {7, u"Seven"_s, u"7"_s}},
                        u"After"_s),
               question(2, u"No answers at all"_s, {}, u"End"_s)};
    QTest::newRow("no questions") << u"Empty"_s
                                  << QList<ContractTypeRow>{opening(u"Only an opening."_s)};
    QTest::newRow("nothing at all") << u"Blank"_s << QList<ContractTypeRow>{opening(std::nullopt)};
    // Captions sit exactly at the limit of 150 characters, alternating between 😀, which fills 300
    // UTF-16 units, and plain x. A limit that counted units would wrongly refuse the odd-numbered
    // answers. Each é takes two bytes in UTF-8, so seven texts of 200000 come to about 2.8 MB,
    // well under the file limit of 10 MB.
    QList<std::tuple<int, NullableText, NullableText>> widest;
    for (int answer = 1; answer <= maxAnswers; ++answer)
        widest.append({answer, repeated(answer % 2 ? U'x' : U'😀', 150), repeated(U'é', 200000)});
    QTest::newRow("longest texts")
        << u"Widest"_s
        << QList<ContractTypeRow>{
               opening(repeated(U'😀', 100000)),
               question(1, repeated(U'q', 100000), widest, repeated(U'\n', 50000))};
}

void TestContractTypeFile::roundTrip()
{
    QFETCH(QString, name);
    QFETCH(QList<ContractTypeRow>, rows);
    makeType(name, rows);
    // Reading the rows back before exporting shows that the store itself kept them, so a later
    // difference must come from the file's way out or in.
    QCOMPARE(readableRows(*m_store, name), rows);

    const QString path = m_fixture->filePath(u"type.qmtype"_s);
    const Result<QString> written = exportContractType(*m_store, name, path);
    QVERIFY2(written, qPrintable(written ? QString() : written.failure().message));
    QCOMPARE(*written, path);

    // Another store of the same engine.
    TestServerSchema otherSchema;
    const QString otherLocation =
        testStoresOnServer() ? otherSchema.location() : m_fixture->filePath(u"other.dkt"_s);
    QVERIFY(!otherLocation.isEmpty());
    QVERIFY(createStore(otherLocation));
    // Declared after otherSchema and therefore destroyed before it, so that the store object is
    // gone before the schema even when a check below returns early.
    Store other;
    QVERIFY(other.open(otherLocation));
    const Result<ContractTypeImport> imported = importFile(other, path);
    QVERIFY2(imported, qPrintable(imported ? QString() : imported.failure().message));
    // A successful result alone does not mean the type was imported, because a refused name is
    // reported inside a success.
    QVERIFY(!imported->refusal);
    QCOMPARE(imported->type, name);
    QCOMPARE(readableRows(other, name), rows);

    // Written again from the other store, the file is the same to the byte.
    const QString again = m_fixture->filePath(u"again.qmtype"_s);
    // The second export needs a path of its own, since an export does not replace an existing
    // file.
    QVERIFY(exportContractType(other, name, again));
    QFile first(path);
    QFile second(again);
    QVERIFY(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
    QCOMPARE(second.readAll(), first.readAll());
    other.close();
}

void TestContractTypeFile::fileKeepsItsKeyOrder()
{
    // The only answer is number 2 and has no text, so the expected file shows that the gap before
    // it is kept in "number" and that a null is written out, not left out.
    makeType(u"Order"_s,
             {opening(u"a\r\nb"_s), question(1, u"q"_s, {{2, u"c"_s, std::nullopt}}, u"z"_s)});
    const QString path = m_fixture->filePath(u"order.qmtype"_s);
    QVERIFY(exportContractType(*m_store, u"Order"_s, path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The keys are deliberately not in alphabetical order, which is the order a QJsonObject would
    // give them. In this raw string \r\n stands for the four characters of the JSON escapes, not
    // for a line break. The indentation and the final newline are part of the comparison.
    const QByteArray expected = R"({
    "format": "quillmere-contract-type",
    "version": 1,
    "name": "Order",
    "opening": "a\r\nb",
    "questions": [
        {
            "number": 1,
            "question": "q",
            "answers": [
                {
                    "number": 2,
                    "caption": "c",
                    "text": null
                }
            ],
            "after": "z"
        }
    ]
}
)";
    QCOMPARE(file.readAll(), expected);
}

void TestContractTypeFile::refusalsChangeNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fault");

    // A valid answer, so that the rows using it fail only for the fault they add around it.
    const QByteArray answer = "{\"number\": 1, \"caption\": \"Yes\", \"text\": \"t\"}";
    const auto oneQuestion = [](const QByteArray& answers, int number = 1) {
        return "[{\"number\": " + QByteArray::number(number) +
               ", \"question\": \"Q\", \"answers\": [" + answers + "], \"after\": null}]";
    };
    QTest::newRow("malformed JSON") << QByteArray("{\"format\": ") << u"not valid JSON"_s;
    QTest::newRow("not an object") << QByteArray("[1, 2]") << u"not a contract-type file"_s;
    QTest::newRow("another format")
        << fileAround("[]", 1, "something-else") << u"not a contract-type file"_s;
    QTest::newRow("newer version") << fileAround("[]", 2) << u"later version"_s;
    // One character over the limit. The message must say 151, although the caption holds 302
    // UTF-16 units, so this also pins down how characters are counted.
    QTest::newRow("caption over its column")
        << fileAround(oneQuestion("{\"number\": 1, \"caption\": \"" + repeated(U'😀', 151).toUtf8() +
                                  "\", \"text\": \"t\"}"))
        << u"has 151 characters, but the store keeps at most 150"_s;
    // An empty text is refused, while null is accepted in the same place.
    QTest::newRow("empty text") << fileAround(oneQuestion(
                                       "{\"number\": 1, \"caption\": \"\", \"text\": \"t\"}"))
                                << u"empty text"_s;
    // Numbered 1 to 8, these break the limit on the number as well as the one on the count; the
    // count is the fault that must be reported. The row after it tests the number alone.
    QByteArray eight;
    for (int i = 1; i <= 8; ++i) {
        eight += (i > 1 ? "," : "") + QByteArray("{\"number\": ") + QByteArray::number(i) +
                 ", \"caption\": \"c\", \"text\": \"t\"}";
    }
    QTest::newRow("eight answers") << fileAround(oneQuestion(eight)) << u"at most 7"_s;
    QTest::newRow("answer number 8")
        << fileAround(oneQuestion("{\"number\": 8, \"caption\": \"c\", \"text\": \"t\"}"))
        << u"numbered 1 to 7"_s;
    QTest::newRow("answers out of order")
        << fileAround(
               oneQuestion("{\"number\": 2, \"caption\": \"c\", \"text\": \"t\"}, " + answer))
        << u"rising order"_s;
    // A single question numbered 2: the numbering has to start at 1, not merely rise.
    QTest::newRow("questions not numbered 1..N")
        << fileAround(oneQuestion(answer, 2)) << u"not numbered 1, 2, 3"_s;
    QTest::newRow("unknown key")
        << fileAround("[{\"number\": 1, \"question\": \"Q\", \"answers\": [], \"after\": null, "
                      "\"colour\": \"red\"}]")
        << u"\"colour\""_s;
    QTest::newRow("text that is a number")
        << fileAround("[{\"number\": 1, \"question\": 5, \"answers\": [], \"after\": null}]")
        << u"neither a text nor null"_s;
    // The opening alone fills the 10 MB, so the rest of the JSON pushes the file over. The JSON is
    // otherwise well formed, which leaves the size as the only fault.
    QTest::newRow("over 10 MB") << fileAround("[]").replace("Dear",
                                                            QByteArray(10 * 1024 * 1024, 'x'))
                                << u"larger than 10 MB"_s;
}

void TestContractTypeFile::refusalsChangeNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fault);
    // The store holds a type under a name other than the file's Fees, so a name clash cannot be
    // what stops the import, and the snapshot has content that could be damaged.
    makeType(u"Kept"_s, {opening(u"Kept as it is"_s)});
    const StoreSnapshot before = snapshot(*m_store);
    const QString path = m_fixture->filePath(u"faulty.qmtype"_s);
    QVERIFY(writeFile(path, bytes));

    const Result<ContractTypeImport> imported = importFile(*m_store, path);
    QVERIFY(!imported);
    // The message must name both the expected fault and the file. Checking the fault keeps a row
    // from passing because the file was refused for some different reason.
    QVERIFY2(imported.failure().message.contains(fault), qPrintable(imported.failure().message));
    QVERIFY2(imported.failure().message.contains(path), qPrintable(imported.failure().message));
    QCOMPARE(snapshot(*m_store), before);
}

void TestContractTypeFile::namesInUseAreRefused_data()
{
    QTest::addColumn<QString>("otherName");
    QTest::addColumn<bool>("inUse");
    QTest::addColumn<bool>("imported");

    // A null QString stands for giving no other name; the test turns it into std::nullopt, and the
    // import falls back on the file's own name.
    QTest::newRow("the file's own name") << QString() << true << false;
    QTest::newRow("in another letter case") << u"FEES"_s << true << false;
    // No contract type is called this, yet the name counts as in use.
    QTest::newRow("a system table's name") << u"contracts"_s << true << false;
    // Refused without counting as in use, which is why the two outcomes have separate columns.
    QTest::newRow("a name against the rules") << u"Fees & more"_s << false << false;
    // The surrounding spaces are trimmed, so the type arrives as "Fees 2027".
    QTest::newRow("a free name") << u"  Fees 2027  "_s << false << true;
}

void TestContractTypeFile::namesInUseAreRefused()
{
    QFETCH(QString, otherName);
    QFETCH(bool, inUse);
    QFETCH(bool, imported);
    const QList<ContractTypeRow> rows{opening(u"Dear <<F2>>,"_s),
                                      question(1, u"Q"_s, {{1, u"Yes"_s, u"t"_s}}, std::nullopt)};
    makeType(u"Fees"_s, rows);
    const QString path = m_fixture->filePath(u"fees.qmtype"_s);
    QVERIFY(exportContractType(*m_store, u"Fees"_s, path));
    // Taken after the export, so the comparison below covers the import alone.
    const StoreSnapshot before = snapshot(*m_store);

    const Result<ContractTypeImport> outcome = importFile(
        *m_store, path, otherName.isNull() ? std::nullopt : std::optional<QString>(otherName));
    // A refused name is still a successful result; only its `refusal` tells it from a finished
    // import.
    QVERIFY2(outcome, qPrintable(outcome ? QString() : outcome.failure().message));
    QCOMPARE(bool(outcome->refusal), !imported);
    QCOMPARE(outcome->nameInUse, inUse);
    if (!imported) {
        QCOMPARE(snapshot(*m_store), before);
        return;
    }
    QCOMPARE(outcome->type, otherName.trimmed());
    QCOMPARE(readableRows(*m_store, otherName.trimmed()), rows);
    // The type that the file came from must be left as it was beside its copy.
    QCOMPARE(readableRows(*m_store, u"Fees"_s), rows);
}

void TestContractTypeFile::anExistingFileIsNotReplaced()
{
    makeType(u"Fees"_s, {opening(u"new"_s)});
    const QString path = m_fixture->filePath(u"Fees.qmtype"_s);
    QVERIFY(writeFile(path, "kept"));
    const Result<QString> written = exportContractType(*m_store, u"Fees"_s, path);
    QVERIFY(!written);
    QVERIFY2(written.failure().message.contains(u"exists already"_s),
             qPrintable(written.failure().message));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The refusal alone is not enough: opening the target for writing before the check would
    // already have emptied it.
    QCOMPARE(file.readAll(), QByteArray("kept"));
    // No partly written file may be left behind either. Hidden files are listed too, so that one
    // with a leading dot would not go unnoticed.
    QCOMPARE(QDir(m_fixture->folder()).entryList(QDir::Files | QDir::Hidden).filter(u".part"_s),
             QStringList());
}

void TestContractTypeFile::checkRunsOnTheNewType()
{
    const QString path = m_fixture->filePath(u"faults.qmtype"_s);
    // The file is well formed, but its answer text holds the field <<F0>>, which the check reports
    // as an error. Such an error does not stop the import: the type is created and the findings
    // come back with it.
    QVERIFY(writeFile(path, fileAround("[{\"number\": 1, \"question\": \"Q\", \"answers\": "
                                       "[{\"number\": 1, \"caption\": \"Yes\", \"text\": "
                                       "\"<<F0>>\"}], \"after\": null}]")));
    const Result<ContractTypeImport> outcome = importFile(*m_store, path);
    QVERIFY2(outcome, qPrintable(outcome ? QString() : outcome.failure().message));
    QVERIFY(!outcome->refusal);
    // Compared with a fresh check of the stored type, so the findings must describe what was
    // really written. The next check rules out that both lists match merely by being empty.
    QCOMPARE(outcome->findings, *checkContractType(*m_store, u"Fees"_s));
    QVERIFY(hasErrors(outcome->findings));
}

// Runs with a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestContractTypeFile)
#include "tst_contracttypefile.moc"
