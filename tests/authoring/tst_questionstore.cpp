/*
 * Qt Test cases that drive the question store against a real table and compare the outcome with
 * the rows read back. Before each test function or data row, init() builds a new fixture, so no
 * case depends on what another left behind. Most cases follow one path: the fixture creates a
 * contract type, a store function such as insertQuestion() or deleteQuestion() runs on it, and the
 * fixture's rows are checked. Row 0 holds the opening text, questions follow from Forder 1, and a
 * deleted question's body text passes to the row before it. Expected refusals arrive as outcome
 * values inside a successful Result, while a failed Result means the operation itself broke.
 */
#include "InjectedFailures.h"
#include "QuestionFixture.h"
#include "authoring/EditedText.h"
#include "authoring/QuestionStore.h"

#include <QTest>

#include <array>
#include <latch>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Also the table's name: raw SQL in the tests spells it out as "Fees", so the two must change
// together.
const QString fees = u"Fees"_s;

// Only captions 0 and 2 are filled, while answer text 1 is set without a caption, so a store that
// tied texts to captions would lose it. The first text holds a bare line feed to exercise the line
// break conversion.
QuestionRecord newQuestion(const QString& text)
{
    QuestionRecord record;
    record.question = text;
    record.captions[0] = u"Yes"_s;
    record.captions[2] = u"Later"_s;
    record.answerTexts[0] = u"First line.\nSecond line."_s;
    record.answerTexts[1] = u"Kept without a caption."_s;
    return record;
}

} // namespace

// The question editor's store operations: rows found by Forder, each change in one transaction.
class TestQuestionStore : public QObject {
    Q_OBJECT

private slots:
    void init();

    // Qt Test calls the slot with the _data suffix first and then runs its partner once per row,
    // so the two names have to stay paired.
    void listing_data();
    void listing();

    void insert_data();
    void insert();
    void insertWritesEveryColumn();
    void duplicateText_data();
    void duplicateText();

    void remove_data();
    void remove();
    void removeFromATableWithoutOpeningRow();

    void additionsAndDeletionsKeepTheNumbering_data();
    void additionsAndDeletionsKeepTheNumbering();

    void rowsAreFoundByForder();
    void staleEntriesChangeNothing_data();
    void staleEntriesChangeNothing();
    void updateMayTakeAnotherQuestionsText();
    void neighbourDeletesAtTwoWorkstations();

    void answerTextsComeBackExactly_data();
    void answerTextsComeBackExactly();
    void oldLineBreaksAreShownAsLineBreaks_data();
    void oldLineBreaksAreShownAsLineBreaks();

    void failureHalfwayLeavesTheTable_data();
    void failureHalfwayLeavesTheTable();

private:
    // Valid only once init() has run, as the pointer is empty until then.
    QuestionFixture& fixture() { return *m_fixture; }

    std::unique_ptr<QuestionFixture> m_fixture;
};

// A failed check here makes Qt Test skip the test function, so the tests can use the fixture
// without testing it again. Assigning the new fixture destroys the one from the previous case.
void TestQuestionStore::init()
{
    m_fixture = std::make_unique<QuestionFixture>();
    QVERIFY(fixture().isReady());
}

void TestQuestionStore::listing_data()
{
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<bool>("withoutRows");

    QTest::newRow("three questions") << QStringList{u"Days"_s, u"Meals"_s, u"Hours"_s} << false;
    // This case and the next both give an empty question list; only hasRows tells a table with its
    // opening row from one with no rows.
    QTest::newRow("opening row only") << QStringList() << false;
    QTest::newRow("no row at all") << QStringList() << true;
}

void TestQuestionStore::listing()
{
    QFETCH(QStringList, questions);
    QFETCH(bool, withoutRows);
    QVERIFY(fixture().addType(fees, questions));
    if (withoutRows)
        QVERIFY(fixture().exec(u"DELETE FROM \"Fees\""_s));

    const Result<QuestionList> list = listQuestions(fixture().store(), fees);
    QVERIFY(list);
    QCOMPARE(list->hasRows, !withoutRows);
    QList<QuestionEntry> expected;
    // The opening row is not listed, so positions start at 1: Days is 1, Meals 2, Hours 3.
    for (int i = 0; i < questions.size(); ++i)
        expected.append({i + 1, questions.at(i)});
    QCOMPARE(list->questions, expected);

    // A type without a table is a failure that names the type, unlike an empty table, which lists
    // successfully.
    const Result<QuestionList> missing = listQuestions(fixture().store(), u"Gone"_s);
    QVERIFY(!missing);
    QVERIFY(missing.failure().message.contains(u"Gone"_s));
}

void TestQuestionStore::insert_data()
{
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<int>("forder");
    // Each string reads "Forder question / body text", with a dash for a missing value. A new
    // question starts without body text, hence "1 New / -".
    QTest::addColumn<QStringList>("rows");

    const QStringList three{u"Days"_s, u"Meals"_s, u"Hours"_s};
    QTest::newRow("at the beginning")
        << three << 1
        << QStringList{u"0 - / Opening."_s, u"1 New / -"_s, u"2 Days / After Days."_s,
                       u"3 Meals / After Meals."_s, u"4 Hours / After Hours."_s};
    // Inserting at 2 moves Meals from 2 to 3 and Hours from 3 to 4, and their body texts travel
    // with them. Days, before the gap, stays put.
    QTest::newRow("in the middle")
        << three << 2
        << QStringList{u"0 - / Opening."_s, u"1 Days / After Days."_s, u"2 New / -"_s,
                       u"3 Meals / After Meals."_s, u"4 Hours / After Hours."_s};
    // With three questions the highest position tried is 4, one past the last, where no row has to
    // move.
    QTest::newRow("after the last")
        << three << 4
        << QStringList{u"0 - / Opening."_s, u"1 Days / After Days."_s, u"2 Meals / After Meals."_s,
                       u"3 Hours / After Hours."_s, u"4 New / -"_s};
    QTest::newRow("into an empty type")
        << QStringList() << 1 << QStringList{u"0 - / Opening."_s, u"1 New / -"_s};
}

void TestQuestionStore::insert()
{
    QFETCH(QStringList, questions);
    QFETCH(int, forder);
    QFETCH(QStringList, rows);
    QVERIFY(fixture().addType(fees, questions));

    const Result<InsertOutcome> outcome =
        insertQuestion(fixture().store(), fees, forder, newQuestion(u"New"_s));
    QVERIFY(outcome);
    QCOMPARE(*outcome, InsertOutcome::Inserted);
    QCOMPARE(fixture().rows(fees), rows);
}

void TestQuestionStore::insertWritesEveryColumn()
{
    QVERIFY(fixture().addType(fees, {}));
    QVERIFY(insertQuestion(fixture().store(), fees, 1, newQuestion(u"New"_s)));

    // Fields left unset here are expected to be unset in the table too, so the comparison also
    // catches a value written to the wrong column.
    ContractTypeRow expected;
    expected.forder = 1;
    expected.fquests = u"New"_s;
    expected.fansw[0] = u"Yes"_s;
    expected.fansw[2] = u"Later"_s;
    // The record's line feed is stored as CR LF.
    expected.ftext[0] = u"First line.\r\nSecond line."_s;
    expected.ftext[1] = u"Kept without a caption."_s;
    // Index 1 is the new question, because the opening row comes first in the list.
    QCOMPARE(fixture().fullRows(fees).at(1), expected);
}

// Duplicates are judged by exact text: a different letter case or a space at either end makes
// another question.
void TestQuestionStore::duplicateText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<InsertOutcome>("outcome");

    QTest::newRow("same text") << u"Meals"_s << InsertOutcome::DuplicateText;
    QTest::newRow("other letter case") << u"meals"_s << InsertOutcome::Inserted;
    QTest::newRow("trailing space") << u"Meals "_s << InsertOutcome::Inserted;
    QTest::newRow("leading space") << u" Meals"_s << InsertOutcome::Inserted;
}

void TestQuestionStore::duplicateText()
{
    QFETCH(QString, text);
    QFETCH(InsertOutcome, outcome);
    QVERIFY(fixture().addType(fees, {u"Days"_s, u"Meals"_s}));
    // Whole rows are kept for comparison, so a refused insert that had already shifted the
    // numbering would be noticed.
    const QList<ContractTypeRow> before = fixture().fullRows(fees);

    const Result<InsertOutcome> result =
        insertQuestion(fixture().store(), fees, 1, newQuestion(text));
    // A duplicate is a successful Result with its own outcome, so this check passes in each of the
    // cases and the next one tells them apart.
    QVERIFY(result);
    QCOMPARE(*result, outcome);
    const QList<ContractTypeRow> after = fixture().fullRows(fees);
    if (outcome == InsertOutcome::DuplicateText)
        QCOMPARE(after, before);
    else
        QCOMPARE(after.at(1).fquests, NullableText(text));
}

// Deleting a question appends its body text to the row before it and closes the gap. For the first
// question that row is the opening row, so deleting Days gives "Opening.After Days.".
void TestQuestionStore::remove_data()
{
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("nullBodies"); // rows whose body text is made Null first
    QTest::addColumn<int>("forder");
    QTest::addColumn<QStringList>("rows");

    const QStringList three{u"Days"_s, u"Meals"_s, u"Hours"_s};
    QTest::newRow("the first") << three << QStringList() << 1
                               << QStringList{u"0 - / Opening.After Days."_s,
                                              u"1 Meals / After Meals."_s,
                                              u"2 Hours / After Hours."_s};
    QTest::newRow("in the middle")
        << three << QStringList() << 2
        << QStringList{u"0 - / Opening."_s, u"1 Days / After Days.After Meals."_s,
                       u"2 Hours / After Hours."_s};
    QTest::newRow("the last") << three << QStringList() << 3
                              << QStringList{u"0 - / Opening."_s, u"1 Days / After Days."_s,
                                             u"2 Meals / After Meals.After Hours."_s};
    QTest::newRow("the only") << QStringList{u"Days"_s} << QStringList() << 1
                              << QStringList{u"0 - / Opening.After Days."_s};
    QTest::newRow("one without body text")
        << three << QStringList{u"2"_s} << 2
        << QStringList{u"0 - / Opening."_s, u"1 Days / After Days."_s, u"2 Hours / After Hours."_s};
    // Joining onto a Null body must yield the other text alone. In SQL, concatenating with Null
    // gives Null, which would lose "After Meals.".
    QTest::newRow("after a row without body text")
        << three << QStringList{u"1"_s} << 2
        << QStringList{u"0 - / Opening."_s, u"1 Days / After Meals."_s,
                       u"2 Hours / After Hours."_s};
    // With nothing on either side the body stays missing, shown by the dash.
    QTest::newRow("both body texts missing")
        << three << QStringList{u"0"_s, u"1"_s} << 1
        << QStringList{u"0 - / -"_s, u"1 Meals / After Meals."_s, u"2 Hours / After Hours."_s};
}

void TestQuestionStore::remove()
{
    QFETCH(QStringList, questions);
    QFETCH(QStringList, nullBodies);
    QFETCH(int, forder);
    QFETCH(QStringList, rows);
    QVERIFY(fixture().addType(fees, questions));
    // Fend is the column of the body text. The row numbers are strings so that they can be
    // appended straight to the statement.
    for (const QString& row : nullBodies)
        QVERIFY(fixture().exec(u"UPDATE \"Fees\" SET Fend = NULL WHERE Forder = "_s + row));

    // The entry carries the text as well as the Forder, since a deletion goes ahead only if the
    // row still holds that question.
    const Result<ChangeOutcome> outcome =
        deleteQuestion(fixture().store(), fees, {forder, questions.at(forder - 1)});
    QVERIFY(outcome);
    QCOMPARE(*outcome, ChangeOutcome::Done);
    QCOMPARE(fixture().rows(fees), rows);
}

void TestQuestionStore::removeFromATableWithoutOpeningRow()
{
    // A table that lost its opening row gets it back to carry the deleted question's body text.
    QVERIFY(fixture().addType(fees, {u"Days"_s, u"Meals"_s}));
    QVERIFY(fixture().exec(u"DELETE FROM \"Fees\" WHERE Forder = 0"_s));
    QVERIFY(deleteQuestion(fixture().store(), fees, {1, u"Days"_s}));
    // Meals moves from 2 to 1 although row 0 had to be created again, and the new opening row
    // holds nothing but the body text of Days.
    QCOMPARE(fixture().rows(fees),
             (QStringList{u"0 - / After Days."_s, u"1 Meals / After Meals."_s}));
}

void TestQuestionStore::additionsAndDeletionsKeepTheNumbering_data()
{
    // "+n" adds a question at Forder n, "-n" deletes the question at Forder n.
    QTest::addColumn<QStringList>("steps");

    QTest::newRow("grow at both ends") << QStringList{u"+1"_s, u"+1"_s, u"+3"_s, u"+2"_s};
    // The questions are named in the order they are made. After "+1 +2 +3" they stand 1, 2, 3;
    // "-2" leaves 1, 3; "+1" gives 4, 1, 3; "-3" leaves 4, 1; "+2" gives 4, 5, 1; and "-1" ends
    // with 5, 1.
    QTest::newRow("add and delete")
        << QStringList{u"+1"_s, u"+2"_s, u"+3"_s, u"-2"_s, u"+1"_s, u"-3"_s, u"+2"_s, u"-1"_s};
    QTest::newRow("down to nothing and back")
        << QStringList{u"+1"_s, u"+1"_s, u"-1"_s, u"-1"_s, u"+1"_s, u"+2"_s, u"-2"_s};
    // Old 2, Old 5 and Old 9 lose Old 5, then gain a question in front. The result must be
    // numbered 1 to 3 without gaps.
    QTest::newRow("from an old store with gaps") << QStringList{u"gaps"_s, u"-2"_s, u"+1"_s};
}

void TestQuestionStore::additionsAndDeletionsKeepTheNumbering()
{
    QFETCH(QStringList, steps);
    QVERIFY(fixture().addType(fees, {}));

    QStringList expected; // the questions as they should stand, in order
    // Counts additions and is never lowered by a deletion, so no text is used twice. A repeated
    // text would come back as DuplicateText, which the plain QVERIFY on the insertion would not
    // notice.
    int made = 0;
    for (const QString& step : std::as_const(steps)) {
        if (step == u"gaps"_s) {
            // Questions at Forder 2, 5 and 9, as an old store may hold them.
            for (const int forder : {2, 5, 9}) {
                const QString text = u"Old %1"_s.arg(forder);
                QVERIFY(writeContractRow(fixture().store(), fees, forder, text, {u"A"_s}));
                expected << text;
            }
            continue;
        }
        // Drops the sign, so "+3" and "-3" both give 3; the sign is looked at separately.
        const int forder = step.mid(1).toInt();
        if (step.startsWith(u'+')) {
            const QString text = u"Question %1"_s.arg(++made);
            QVERIFY(insertQuestion(fixture().store(), fees, forder, newQuestion(text)));
            // The list model starts at 0 and Forder at 1, hence the offset here and in the
            // removal.
            expected.insert(forder - 1, text);
        } else {
            // From an old store with gaps, "-n" means the n-th question.
            const Result<QuestionList> list = listQuestions(fixture().store(), fees);
            QVERIFY(list);
            // Taking the entry from the listing supplies the Forder the row really has, which in a
            // store with gaps differs from its position.
            const QuestionEntry entry = list->questions.at(forder - 1);
            const Result<ChangeOutcome> outcome = deleteQuestion(fixture().store(), fees, entry);
            QVERIFY(outcome);
            QCOMPARE(*outcome, ChangeOutcome::Done);
            expected.removeAt(forder - 1);
        }
    }

    const Result<QuestionList> list = listQuestions(fixture().store(), fees);
    QVERIFY(list);
    QList<QuestionEntry> numbered;
    for (int i = 0; i < expected.size(); ++i)
        numbered.append({i + 1, expected.at(i)});
    QCOMPARE(list->questions, numbered);
    // The opening row must survive the steps, even after the last question was deleted.
    QCOMPARE(fixture().fullRows(fees).constFirst().forder, 0);
}

void TestQuestionStore::rowsAreFoundByForder()
{
    // Two questions that came to carry the same text stay apart.
    QVERIFY(fixture().addType(fees, {u"Same"_s, u"Same"_s, u"Other"_s}));

    QuestionRecord changed = newQuestion(u"Changed"_s);
    // The text "Same" fits rows 1 and 2 alike, so only the Forder can decide which one changes.
    QVERIFY(updateQuestion(fixture().store(), fees, {2, u"Same"_s}, changed));
    const Result<std::optional<QuestionRecord>> second =
        loadQuestion(fixture().store(), fees, {2, u"Changed"_s});
    // Two things are checked: that the load worked, and that it found a row. An entry that no
    // longer matches gives a successful but empty result.
    QVERIFY(second && second->has_value());
    QCOMPARE(**second, changed);
    const Result<std::optional<QuestionRecord>> first =
        loadQuestion(fixture().store(), fees, {1, u"Same"_s});
    QVERIFY(first && first->has_value());
    // The caption the fixture gave row 1 is still there; an update by text would have replaced it
    // with "Yes".
    QCOMPARE((*first)->captions[0], u"Same A"_s);

    QVERIFY(deleteQuestion(fixture().store(), fees, {2, u"Changed"_s}));
    // The deleted row 2 hands its body text to row 1, which therefore ends with "After Same."
    // twice, while Other moves up from 3 to 2.
    QCOMPARE(fixture().rows(fees),
             (QStringList{u"0 - / Opening."_s, u"1 Same / After Same.After Same."_s,
                          u"2 Other / After Other."_s}));
}

void TestQuestionStore::staleEntriesChangeNothing_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("forder");
    QTest::addColumn<QString>("text");

    for (const QString& operation : {u"load"_s, u"update"_s, u"delete"_s}) {
        // Two questions fill Forder 1 and 2, so 4 does not exist, yet the text Days does, at 1. In
        // the other case Forder 1 exists but holds Days, and Meals is at 2. A lookup by text alone
        // would wrongly succeed in both.
        QTest::addRow("%s: row gone", qPrintable(operation)) << operation << 4 << u"Days"_s;
        QTest::addRow("%s: other text", qPrintable(operation)) << operation << 1 << u"Meals"_s;
    }
}

void TestQuestionStore::staleEntriesChangeNothing()
{
    QFETCH(QString, operation);
    QFETCH(int, forder);
    QFETCH(QString, text);
    QVERIFY(fixture().addType(fees, {u"Days"_s, u"Meals"_s}));
    const QList<ContractTypeRow> before = fixture().fullRows(fees);

    Store& store = fixture().store();
    if (operation == u"load"_s) {
        const Result<std::optional<QuestionRecord>> loaded =
            loadQuestion(store, fees, {forder, text});
        // A stale entry is not an error: loading succeeds with no value, and changing succeeds
        // with NotFound.
        QVERIFY(loaded);
        QVERIFY(!loaded->has_value());
    } else {
        const Result<ChangeOutcome> outcome =
            operation == u"update"_s
                ? updateQuestion(store, fees, {forder, text}, newQuestion(u"New"_s))
                : deleteQuestion(store, fees, {forder, text});
        QVERIFY(outcome);
        QCOMPARE(*outcome, ChangeOutcome::NotFound);
    }
    QCOMPARE(fixture().fullRows(fees), before);
}

// Unlike an insertion, an update does not refuse a text that another question already has.
void TestQuestionStore::updateMayTakeAnotherQuestionsText()
{
    QVERIFY(fixture().addType(fees, {u"Days"_s, u"Meals"_s}));
    QuestionRecord record = newQuestion(u"Days"_s);
    const Result<ChangeOutcome> outcome =
        updateQuestion(fixture().store(), fees, {2, u"Meals"_s}, record);
    QVERIFY(outcome);
    QCOMPARE(*outcome, ChangeOutcome::Done);
    // Forder and body text stay; everything else is the record's.
    QCOMPARE(fixture().rows(fees), (QStringList{u"0 - / Opening."_s, u"1 Days / After Days."_s,
                                                u"2 Days / After Meals."_s}));
    const ContractTypeRow row = fixture().fullRows(fees).at(2);
    // The record has no caption 1, and that is stored as Null, while the answer text beside it is
    // kept.
    QCOMPARE(row.fansw[1], NullableText());
    QCOMPARE(row.ftext[1], NullableText(u"Kept without a caption."_s));
}

void TestQuestionStore::neighbourDeletesAtTwoWorkstations()
{
    // Two workstations, each on a connection of its own, delete neighbouring questions of one
    // type at the same moment, fifty times over.
    const QStringList questions{u"Days"_s, u"Meals"_s, u"Hours"_s, u"Fees"_s, u"Trips"_s};
    // The body texts joined in row order. A deletion only moves a text to the end of the row
    // before it, so this joined string must stay the same whichever deletions succeed.
    QString bodies = u"Opening."_s;
    for (const QString& question : questions)
        bodies += u"After %1."_s.arg(question);
    const QString location = fixture().storePath();

    for (int run = 0; run < 50; ++run) {
        const QString type = u"Run %1"_s.arg(run);
        QVERIFY(fixture().addType(type, questions));
        // The first workstation deletes question `first`, the second the one after it.
        const int first = 1 + run % 4;
        // Holds both threads until each has tried to open its store, so that the deletions overlap
        // as closely as possible.
        std::latch ready(2);
        // Each thread writes only its own element and the main thread reads them after both joins,
        // so no lock is needed. The initial failures would show up in the checks if a thread
        // stored nothing.
        std::array<Result<ChangeOutcome>, 2> outcomes{Failure{u"not run"_s, {}},
                                                      Failure{u"not run"_s, {}}};
        const auto workstation = [&](int desk) {
            Store store;
            const Result<void> opened = store.open(location);
            // Reached even if opening failed; otherwise the other thread would wait at the latch
            // for ever.
            ready.arrive_and_wait();
            const int forder = first + desk;
            outcomes[std::size_t(desk)] =
                opened ? deleteQuestion(store, type, {forder, questions.at(forder - 1)})
                       : Result<ChangeOutcome>(opened.failure());
        };
        std::thread one(workstation, 0);
        std::thread two(workstation, 1);
        // The threads use this run's local variables by reference, so both must end before the
        // checks, which may return early.
        one.join();
        two.join();

        // Each deletion either happened or found its question moved by the other: never a
        // failure, and never both refused.
        QStringList expected = questions;
        int done = 0;
        // Goes from the later question to the earlier so that the first removal does not shift the
        // second index. With first = 2, index 2 goes before index 1.
        for (int desk = 1; desk >= 0; --desk) {
            const Result<ChangeOutcome>& outcome = outcomes[std::size_t(desk)];
            QVERIFY2(outcome, qPrintable(u"run %1, workstation %2: %3"_s.arg(run).arg(desk + 1).arg(
                                  outcome ? QString() : outcome.failure().message)));
            // With first = 1, if Days is deleted first, Meals moves to 1 and the entry {2, Meals}
            // finds Hours, giving NotFound. In the other order Days is still at 1 and both
            // deletions are done.
            if (*outcome == ChangeOutcome::Done) {
                expected.removeAt(first + desk - 1);
                ++done;
            }
        }
        QVERIFY2(done >= 1, qPrintable(u"run %1"_s.arg(run)));

        // Numbered 0..N, exactly the questions reported deleted gone, and every body text kept
        // in order.
        const QList<ContractTypeRow> rows = fixture().fullRows(type);
        QCOMPARE(contractTypeRowsProblem(rows), QString());
        QStringList left;
        QString bodiesLeft;
        for (const ContractTypeRow& row : rows) {
            // Row 0 has no question but does have body text, so it is left out of the first list
            // and included in the second.
            if (row.forder > 0)
                left << textOrEmpty(row.fquests);
            bodiesLeft += textOrEmpty(row.fend);
        }
        QCOMPARE(left, expected);
        QCOMPARE(bodiesLeft, bodies);
        QVERIFY(dropContractTypeTable(fixture().store(), type));
    }
}

void TestQuestionStore::answerTextsComeBackExactly_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("placeholders") << u"Fees for <<F2>> <<F1>> are due on <<F6>>."_s;
    QTest::newRow("tabs and blank lines") << u"\tIndented\n\n\nAfter two blank lines\t\n"_s;
    QTest::newRow("non-ASCII") << u"Kindergärten – naïve façade, 日本, non\u00a0breaking"_s;
    QTest::newRow("line breaks at both ends") << u"\nMiddle\n"_s;
    // Text made only of spaces must come back as it is, not be taken for empty.
    QTest::newRow("spaces only") << u"   "_s;
    QTest::newRow("empty") << QString();
}

void TestQuestionStore::answerTextsComeBackExactly()
{
    QFETCH(QString, text);
    QVERIFY(fixture().addType(fees, {}));
    QuestionRecord record = newQuestion(u"Q"_s);
    record.answerTexts[6] = text;
    QVERIFY(insertQuestion(fixture().store(), fees, 1, record));

    // An empty text is stored as Null, and other texts with CR LF line breaks. Checking the column
    // as well as the loaded record shows that the conversion happens in the table and is undone on
    // loading.
    const NullableText stored = fixture().fullRows(fees).at(1).ftext[6];
    if (text.isEmpty())
        QCOMPARE(stored, NullableText());
    else
        QCOMPARE(stored, NullableText(QString(text).replace(u"\n"_s, u"\r\n"_s)));
    const Result<std::optional<QuestionRecord>> loaded =
        loadQuestion(fixture().store(), fees, {1, u"Q"_s});
    QVERIFY(loaded && loaded->has_value());
    QCOMPARE((*loaded)->answerTexts[6], text);
}

void TestQuestionStore::oldLineBreaksAreShownAsLineBreaks_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("storedAgain");

    QTest::newRow("CR LF") << u"a\r\nb"_s << u"a\nb"_s << u"a\r\nb"_s;
    QTest::newRow("LF alone") << u"a\nb"_s << u"a\nb"_s << u"a\r\nb"_s;
    QTest::newRow("CR alone") << u"a\rb"_s << u"a\nb"_s << u"a\r\nb"_s;
    // CR LF has to count as one break before single characters are looked at. Here CR LF, LF and
    // CR give three line feeds, and storing turns them into three CR LF pairs.
    QTest::newRow("mixed") << u"a\r\n\nb\r"_s << u"a\n\nb\n"_s << u"a\r\n\r\nb\r\n"_s;
}

void TestQuestionStore::oldLineBreaksAreShownAsLineBreaks()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QString, storedAgain);
    QCOMPARE(textForEditing(stored), shown);
    QCOMPARE(textForStoring(textForEditing(stored)), storedAgain);
    // Text that already has CR LF must pass unchanged, without gaining a second CR.
    QCOMPARE(textForStoring(storedAgain), storedAgain);
}

void TestQuestionStore::failureHalfwayLeavesTheTable_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("change");    // the change of a row of Fees that is refused
    QTest::addColumn<QString>("condition"); // which rows; empty: all

    // Inserting at 1 moves Meals from 2 to 3, which is the change refused here.
    QTest::newRow("insert: moving the rows") << u"insert"_s << u"UPDATE"_s << u"NEW.Forder = 3"_s;
    QTest::newRow("insert: adding the row") << u"insert"_s << u"INSERT"_s << QString();
    // Deleting question 1 adds its body text to row 0, so refusing updates of that row stops the
    // deletion at this step.
    QTest::newRow("delete: keeping the body text")
        << u"delete"_s << u"UPDATE"_s << u"NEW.Forder = 0"_s;
    QTest::newRow("delete: removing the row") << u"delete"_s << u"DELETE"_s << QString();
    // Matches only Hours moving from 3 to 2 to close the gap, not the update that keeps the body
    // text.
    QTest::newRow("delete: renumbering")
        << u"delete"_s << u"UPDATE"_s << u"NEW.Forder = 2 AND OLD.Forder = 3"_s;
    QTest::newRow("update") << u"update"_s << u"UPDATE"_s << QString();
}

void TestQuestionStore::failureHalfwayLeavesTheTable()
{
    QFETCH(QString, operation);
    QFETCH(QString, change);
    QFETCH(QString, condition);
    QVERIFY(fixture().addType(fees, {u"Days"_s, u"Meals"_s, u"Hours"_s}));
    // Set up after the questions are added, since refusing INSERT earlier would have stopped the
    // fixture from filling the table.
    QVERIFY(refuseRowChanges(fixture().store(), change, fees, condition));
    const QList<ContractTypeRow> before = fixture().fullRows(fees);

    Store& store = fixture().store();
    // The two branches return different Result types, so the failure is copied out for one shared
    // check.
    Failure failure;
    if (operation == u"insert"_s) {
        const Result<InsertOutcome> result = insertQuestion(store, fees, 1, newQuestion(u"New"_s));
        QVERIFY(!result);
        failure = result.failure();
    } else {
        const Result<ChangeOutcome> result =
            operation == u"delete"_s
                ? deleteQuestion(store, fees, {1, u"Days"_s})
                : updateQuestion(store, fees, {1, u"Days"_s}, newQuestion(u"New"_s));
        QVERIFY(!result);
        failure = result.failure();
    }
    // Makes sure the operation stopped at the injected refusal and not for some unrelated reason.
    QVERIFY2(failure.message.contains(u"injected"_s), qPrintable(failure.message));
    QCOMPARE(fixture().fullRows(fees), before);

    // The store is usable afterwards: the transaction did not stay open.
    QVERIFY(allowRowChanges(store, fees));
    QVERIFY(deleteQuestion(store, fees, {1, u"Days"_s}));
}

// Runs with a QCoreApplication, so the tests need no display. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestQuestionStore)
#include "tst_questionstore.moc"
