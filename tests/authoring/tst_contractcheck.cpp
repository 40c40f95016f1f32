/*
 * Runs checkContractType() on a contract type that init() stores afresh for each test function and
 * data row. The fault tests alter stored rows through changeRows(), run the check and compare the
 * findings, while the numbering test alters rows in memory and checks those. Where field numbers
 * are to be compared with records, a count made from export lines is passed along; without it the
 * check looks at the type alone. The remaining tests cover the wording of findings, the question
 * asked before contracts are started, and the sample files.
 */
#include "CheckFixture.h"
#include "ContractTypeFixture.h"
#include "StoreFixture.h"
#include "authoring/ContractCheck.h"
#include "generation/ExportFile.h"
#include "store/ContractTypeTables.h"
#include "store/DemoStore.h"
#include "store/Store.h"
#include "store/StoreFile.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString fees = u"Fees"_s;

// Changes to a contract type's rows, each "question:column=value" with question 0 for the opening
// row; the value NULL writes Null.
Result<void> changeRows(Store& store, const QString& type, const QStringList& changes)
{
    // The list index serves as the question number below, so this relies on the rows coming back
    // in numbered order with the opening row first. The number in a change must belong to an
    // existing row, 0 to 2 for Fees.
    Result<QList<ContractTypeRow>> rows = contractTypeRows(store, type);
    if (!rows)
        return rows.failure();
    for (const QString& change : changes) {
        // Cutting at the first colon and the first equals sign lets the text itself hold either.
        // In "1:fend=Fees are <<F3>> a week." they stand at 1 and 6, so the row is 1, the column
        // is mid(2, 4), "fend", and the text starts at 7.
        const int colon = int(change.indexOf(u':'));
        const int equals = int(change.indexOf(u'='));
        ContractTypeRow& row = (*rows)[change.left(colon).toInt()];
        const QString column = change.mid(colon + 1, equals - colon - 1);
        const QString text = change.mid(equals + 1);
        const NullableText value = text == u"NULL"_s ? NullableText() : NullableText(text);
        // The changes count answers from 1 while the fansw and ftext arrays count from 0: "ftext2"
        // gives mid(5) = "2" and so index 1.
        if (column == u"fquests"_s)
            row.fquests = value;
        else if (column == u"fend"_s)
            row.fend = value;
        else if (column.startsWith(u"fansw"_s))
            row.fansw[std::size_t(column.mid(5).toInt() - 1)] = value;
        else if (column.startsWith(u"ftext"_s))
            row.ftext[std::size_t(column.mid(5).toInt() - 1)] = value;
        else
            return Failure{u"no column "_s + column, {}};
    }
    // Writing starts only after every change has been applied in memory, so an unknown column
    // fails with the store untouched. All rows go back, the unchanged ones included.
    for (const ContractTypeRow& row : std::as_const(*rows)) {
        if (const Result<void> written = writeContractTypeRow(store, type, row); !written)
            return written;
    }
    return {};
}

} // namespace

// Checking a contract type: every fault it knows, where it puts each, and the sample office,
// which must come out clean.
class TestContractCheck : public QObject, StoreFixtureTest {
    Q_OBJECT

private slots:
    // Qt Test runs these around each test function and each row of its data, so a fault planted
    // for one row is gone before the next.
    void init();
    void cleanup();

    void cleanTypeHasNoFindings();
    void eachFault_data();
    void eachFault();
    void misnumberedRows_data();
    void misnumberedRows();
    void oneOfEachFaultReportedOnce_data();
    void oneOfEachFaultReportedOnce();
    void sampleOfficeIsClean();
    void lineForAFinding();
    void askedBeforeStarting_data();
    void askedBeforeStarting();
};

void TestContractCheck::init()
{
    QVERIFY(setUpFixture());
    // Two questions, each with answers A, B and C whose texts are "<caption> chosen.".
    QVERIFY(createContractTypeWithQuestions(*m_store, fees, u"Agreement for <<F2>> <<F1>>."_s,
                                            {u"Days"_s, u"Meals"_s}));
    // The table in eachFault_data() counts on this body: "<<F3>>" begins at position 9, after
    // "Fees are ", and is 6 long. It is also the highest field number in Fees, so records of three
    // fields satisfy the type and shorter ones bring a finding.
    QVERIFY(changeRows(*m_store, fees, {u"1:fend=Fees are <<F3>> a week."_s}));
}

void TestContractCheck::cleanup()
{
    tearDownFixture();
}

void TestContractCheck::cleanTypeHasNoFindings()
{
    const Result<QList<ContractFinding>> findings =
        checkContractType(*m_store, fees, countExportFields({u"Doe,Jane,12"_s}));
    QVERIFY(findings);
    QCOMPARE(findings->size(), 0);
}

// Each row plants one fault in the sound type and describes the finding it must give. The changes
// have to be chosen so that no second fault arises, since eachFault() accepts exactly one finding.
void TestContractCheck::eachFault_data()
{
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QStringList>("exportRecords"); // none: checked without an export file
    QTest::addColumn<FindingKind>("kind");
    QTest::addColumn<FindingSeverity>("severity");
    QTest::addColumn<QString>("place");
    QTest::addColumn<int>("position"); // in the text as the editors show it; -1 for none
    QTest::addColumn<int>("length");

    const QStringList none;
    const auto error = FindingSeverity::Error;
    const auto warning = FindingSeverity::Warning;
    const QString opening = u"opening text"_s;

    QTest::newRow("field 0") << QStringList{u"0:fend=To <<F0>>."_s} << none
                             << FindingKind::PlaceholderFieldZero << error << opening << 3 << 6;
    QTest::newRow("letter for a number")
        << QStringList{u"1:ftext2=For <<Fx>>."_s} << none << FindingKind::PlaceholderNotANumber
        << error << u"answer 2's text of question 1"_s << 4 << 6;
    QTest::newRow("no number") << QStringList{u"2:fend=<<F>>"_s} << none
                               << FindingKind::PlaceholderNotANumber << error
                               << u"body after question 2"_s << 0 << 5;
    QTest::newRow("three digits") << QStringList{u"0:fend=<<F123>>"_s} << none
                                  << FindingKind::PlaceholderSwallowsText << error << opening << 0
                                  << 8;
    // The first "<<" is closed by the only ">>", so the span starts at 2 and covers "<<F1 and
    // <<F2>>", 4 + 5 + 6 = 15 characters. The placeholder inside it gives no finding of its own.
    QTest::newRow("one span over two placeholders")
        << QStringList{u"0:fend=A <<F1 and <<F2>>."_s} << none
        << FindingKind::PlaceholderSwallowsText << error << opening << 2 << 15;
    QTest::newRow("blank before the number")
        << QStringList{u"0:fend=<<F 2>>"_s} << none << FindingKind::PlaceholderHasBlank << warning
        << opening << 0 << 7;
    QTest::newRow("never closed") << QStringList{u"0:fend=To <<F1>> at <<F2"_s} << none
                                  << FindingKind::PlaceholderNotClosed << error << opening << 13
                                  << 4;
    QTest::newRow("small f") << QStringList{u"1:fend=To <<f2>>."_s} << none
                             << FindingKind::LowerCasePlaceholder << error
                             << u"body after question 1"_s << 3 << 6;
    // The stored CR LF counts as one character, as it does in a text box: "One" 3, the break 1 and
    // "Two " 4 put the placeholder at 8. Counting both stored characters would give 9.
    QTest::newRow("position after a stored line break")
        << QStringList{u"0:fend=One\r\nTwo <<F0>>"_s} << none << FindingKind::PlaceholderFieldZero
        << error << opening << 8 << 6;
    // No record reaches field 3, which makes "<<F3>>" an error. Once one record has it, as in the
    // next two rows, the finding becomes a warning about the records that lack it.
    QTest::newRow("field beyond the widest record")
        << QStringList{} << QStringList{u"Doe,Jane"_s, u"Roe,Rick"_s}
        << FindingKind::FieldBeyondExport << error << u"body after question 1"_s << 9 << 6;
    QTest::newRow("field after a lone quote")
        << QStringList{} << QStringList{u"Doe,Jane,12"_s, u"Roe,Rick,\""_s}
        << FindingKind::FieldMissingInRecords << warning << u"body after question 1"_s << 9 << 6;
    QTest::newRow("field some records lack")
        << QStringList{} << QStringList{u"Doe,Jane,12"_s, u"Roe,Rick"_s}
        << FindingKind::FieldMissingInRecords << warning << u"body after question 1"_s << 9 << 6;
    // The stored text is only 12,000 characters long. Filled from the first record it grows to
    // 2000 x 10,000 = 20,000,000, from the second to 2000 x 2 = 4,000, so one long record is
    // enough. The finding concerns the whole text and has no position.
    QTest::newRow("text that fills past what a contract may hold")
        << QStringList{u"1:ftext1="_s + u"<<F3>>"_s.repeated(2000)}
        << QStringList{u"Doe,Jane,"_s + QString(10'000, u'x'), u"Roe,Rick,12"_s}
        << FindingKind::FillsPastLimit << error << u"answer 1's text of question 1"_s << -1 << 0;
    QTest::newRow("question without text")
        << QStringList{u"2:fquests=NULL"_s} << none << FindingKind::QuestionWithoutText << error
        << u"question 2"_s << -1 << 0;
    // The texts have to go along with the captions: a text left behind would add a
    // TextWithoutCaption finding to the one expected.
    QTest::newRow("question without answers")
        << QStringList{u"2:fansw1=NULL"_s, u"2:fansw2=NULL"_s, u"2:fansw3=NULL"_s,
                       u"2:ftext1=NULL"_s, u"2:ftext2=NULL"_s, u"2:ftext3=NULL"_s}
        << none << FindingKind::QuestionWithoutAnswers << error << u"question 2"_s << -1 << 0;
    QTest::newRow("question without answer 1")
        << QStringList{u"1:fansw1=NULL"_s, u"1:ftext1=NULL"_s} << none
        << FindingKind::QuestionWithoutFirst << error << u"question 1"_s << -1 << 0;
    QTest::newRow("two questions alike")
        << QStringList{u"2:fquests=Days"_s} << none << FindingKind::DuplicateQuestion << warning
        << u"question 2"_s << -1 << 0;
    QTest::newRow("caption without text")
        << QStringList{u"1:ftext3=NULL"_s} << none << FindingKind::CaptionWithoutText << warning
        << u"answer 3's text of question 1"_s << -1 << 0;
    QTest::newRow("caption with blank text")
        << QStringList{u"1:ftext3= "_s} << none << FindingKind::CaptionWithoutText << warning
        << u"answer 3's text of question 1"_s << -1 << 0;
    QTest::newRow("text without caption")
        << QStringList{u"2:fansw2=NULL"_s} << none << FindingKind::TextWithoutCaption << warning
        << u"answer 2's text of question 2"_s << -1 << 0;
}

void TestContractCheck::eachFault()
{
    QFETCH(QStringList, changes);
    QFETCH(QStringList, exportRecords);
    QFETCH(FindingKind, kind);
    QFETCH(FindingSeverity, severity);
    QFETCH(QString, place);
    QFETCH(int, position);
    QFETCH(int, length);

    QVERIFY(changeRows(*m_store, fees, changes));
    std::optional<ExportFieldCount> exportFields;
    if (!exportRecords.isEmpty())
        exportFields = countExportFields(exportRecords);
    const Result<QList<ContractFinding>> findings = checkContractType(*m_store, fees, exportFields);
    QVERIFY(findings);
    // A fault that sets off a second finding as well fails here, and constFirst() below needs a
    // list that is not empty.
    QCOMPARE(findings->size(), 1);
    const ContractFinding& finding = findings->constFirst();
    QCOMPARE(finding.kind, kind);
    QCOMPARE(finding.severity, severity);
    QCOMPARE(placeText(finding), place);
    QCOMPARE(finding.position, qsizetype(position));
    QCOMPARE(finding.length, qsizetype(length));
    QVERIFY(!finding.message.isEmpty());
    QVERIFY(!finding.excerpt.contains(u'\n'));
}

void TestContractCheck::misnumberedRows_data()
{
    // The Forder of each row of Fees (opening row and two questions), as stored.
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QString>("problem");
    // The numbers 0, 1, 1 also leave out 2, yet the repeated number is the problem that must be
    // named.
    QTest::newRow("two rows alike") << QList<int>{0, 1, 1} << u"two rows are numbered 1"_s;
    QTest::newRow("a gap") << QList<int>{0, 1, 3} << u"no row is numbered 2"_s;
    QTest::newRow("no opening row") << QList<int>{1, 2, 3} << u"no opening row numbered 0"_s;
    QTest::newRow("a number that is text")
        << QList<int>{unreadableForder, 0, 1} << u"a row has no number"_s;
}

void TestContractCheck::misnumberedRows()
{
    QFETCH(QList<int>, numbers);
    QFETCH(QString, problem);
    Result<QList<ContractTypeRow>> rows = contractTypeRows(*m_store, fees);
    QVERIFY(rows);
    QCOMPARE(rows->size(), numbers.size());
    // Only the list in memory is renumbered, and the store keeps its sound rows. That is why the
    // overload taking rows is called below.
    for (qsizetype i = 0; i < numbers.size(); ++i)
        (*rows)[i].forder = numbers.at(i);

    // The check finds what refuses the type wherever a contract is made, as an error, first.
    const QList<ContractFinding> findings = checkContractType(*rows);
    QVERIFY(!findings.isEmpty());
    const ContractFinding& finding = findings.constFirst();
    QCOMPARE(finding.kind, FindingKind::MisnumberedRows);
    QCOMPARE(finding.severity, FindingSeverity::Error);
    QCOMPARE(placeText(finding), u"row numbering"_s);
    QVERIFY2(finding.message.contains(problem), qPrintable(finding.message));
    QVERIFY(contractTypeRowsProblem(*rows).contains(problem));
}

void TestContractCheck::oneOfEachFaultReportedOnce_data()
{
    QTest::addColumn<bool>("withExportFile");
    QTest::newRow("type alone") << false;
    QTest::newRow("with the export file") << true;
}

void TestContractCheck::oneOfEachFaultReportedOnce()
{
    QFETCH(bool, withExportFile);
    QVERIFY(createFaultyContractType(*m_store, u"Faulty"_s));
    std::optional<ExportFieldCount> exportFields;
    if (withExportFile)
        exportFields = countExportFields(faultyTypeExportRecords());
    const Result<QList<ContractFinding>> findings =
        checkContractType(*m_store, u"Faulty"_s, exportFields);
    QVERIFY(findings);

    // Comparing whole lists of kind and place covers the number and order of the findings too, so
    // a missing, repeated or misplaced one fails.
    QStringList found;
    for (const ContractFinding& finding : *findings)
        found << u"%1 at %2"_s.arg(int(finding.kind)).arg(placeText(finding));
    QStringList expected;
    for (const ExpectedFinding& finding : faultyTypeFindings(withExportFile))
        expected << u"%1 at %2"_s.arg(int(finding.kind)).arg(finding.place);
    QCOMPARE(found, expected);
    QVERIFY(hasErrors(*findings));
}

void TestContractCheck::sampleOfficeIsClean()
{
    QVERIFY(ensureDemoFiles(m_fixture->filePath(u"demo"_s)));
    const DemoFiles demo = demoFilesIn(m_fixture->filePath(u"demo"_s));
    Store store;
    QVERIFY(store.open(demo.storePath, Store::Access::ReadOnly));
    const Result<QStringList> lines = readExportFile(demo.exportPath);
    QVERIFY(lines);
    const ExportFieldCount exportFields = countExportFields(*lines);
    QCOMPARE(exportFields.recordFields.size(), 8);

    const Result<QStringList> types = listContractTypes(store);
    QVERIFY(types);
    // Without any type the loop below would check nothing and the test would still pass.
    QVERIFY(!types->isEmpty());
    for (const QString& type : *types) {
        const Result<QList<ContractFinding>> findings =
            checkContractType(store, type, exportFields);
        QVERIFY(findings);
        // Gathered into one message so that a failure shows all findings of the type. The name
        // hides the export lines above, which have been counted by now.
        QStringList lines;
        for (const ContractFinding& finding : *findings)
            lines << findingLine(type, finding);
        QVERIFY2(lines.isEmpty(), qPrintable(lines.join(u'\n')));
    }
}

void TestContractCheck::lineForAFinding()
{
    // Question 2 is already Meals, so renaming question 1 makes the two alike, and the later one
    // gets the finding. It is listed before the finding on the body after question 2, following
    // the order of the type.
    QVERIFY(changeRows(*m_store, fees, {u"2:fend=Paid by <<F0>>."_s, u"1:fquests=Meals"_s}));
    const Result<QList<ContractFinding>> findings = checkContractType(*m_store, fees);
    QVERIFY(findings);
    QCOMPARE(findings->size(), 2);
    // A warning carries the word "warning:" after its place, while an error, as in the next
    // comparison, has no such mark.
    QCOMPARE(findingLine(fees, findings->at(0)),
             u"Fees: question 2: warning: has the same text as question 1, so the two cannot be "
             "told apart."_s);
    QCOMPARE(findingLine(fees, findings->at(1)),
             u"Fees: body after question 2: \"<<F0>>\" names field 0, but fields are numbered "
             "from 1, so it comes out empty."_s);
    QCOMPARE(findings->at(1).excerpt, u"Paid by <<F0>>."_s);
}

void TestContractCheck::askedBeforeStarting_data()
{
    QTest::addColumn<QStringList>("questions"); // "-": the type as Add New Contract makes it
    QTest::addColumn<QString>("finding");       // the one finding, as findingLine() words it
    QTest::addColumn<QString>("asked");         // what New Contracts asks first; empty: nothing

    // Both rows give a warning, yet only the type without questions is asked about, so severity
    // alone does not decide what is asked.
    QTest::newRow("no questions yet")
        << QStringList{u"-"_s}
        << u"Empty: contract type: warning: has no questions yet, so its contracts hold only the "
           "heading, the opening text and the date. Add them in Modify questions."_s
        << u"The contract type \"Empty\" is not finished:\n- contract type: has no questions yet"_s;
    QTest::newRow("a warning is not asked")
        << QStringList{u"Days"_s, u"Days"_s}
        << u"Empty: question 2: warning: has the same text as question 1, so the two cannot be "
           "told apart."_s
        << QString();
}

void TestContractCheck::askedBeforeStarting()
{
    QFETCH(QStringList, questions);
    QFETCH(QString, finding);
    QFETCH(QString, asked);

    const QString empty = u"Empty"_s;
    // A list holding just "-" is a marker and not a question of that name; other lists become the
    // questions of the type.
    if (questions == QStringList{u"-"_s})
        QVERIFY(createContractType(*m_store, empty));
    else
        QVERIFY(createContractTypeWithQuestions(*m_store, empty, u"Hello."_s, questions));
    const Result<QList<ContractFinding>> findings = checkContractType(*m_store, empty);
    QVERIFY(findings);
    QCOMPARE(findings->size(), 1);
    QCOMPARE(findingLine(empty, findings->constFirst()), finding);

    const Result<QList<ContractTypeRow>> rows = contractTypeRows(*m_store, empty);
    QVERIFY(rows);
    const std::optional<QString> question = questionBeforeStart(empty, *rows, {u"Doe,Jane"_s});
    QCOMPARE(question.has_value(), !asked.isEmpty());
    if (question)
        QVERIFY2(question->startsWith(asked), qPrintable(*question));
}

// No windows are opened here, so the macro that creates a plain QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestContractCheck)
#include "tst_contractcheck.moc"
