/*
 * Drives an Interview through start, ok and cancel over rows from a store, and checks its screens,
 * its texts and the answers that reach the GenerationState. The state has to be prepared before
 * start: preparePass gives it the rows, the answer position, which decides whether the
 * identification screen comes first, and the record file that this screen's text is filled from.
 * From then on ok stores the chosen number at the state's position and moves on to the next row,
 * until the interview is finished or cancelled. The other tests call the record loop's own
 * functions, RecordQueue, loadExportRecords and loadContractTypeRows, and read the messages shown
 * from ScriptedUiServices.
 */
#include "ContractTypeFixture.h"
#include "ScriptedUiServices.h"
#include "StoreFixture.h"
#include "generation/ExportFile.h"
#include "generation/GenerationMessages.h"
#include "generation/GenerationState.h"
#include "generation/Interview.h"
#include "generation/RecordLoop.h"
#include "store/ContractTypeTables.h"
#include "store/OfficeProfileTable.h"
#include "store/Store.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

using Screen = Interview::Screen;

// The question dialog's walk over the rows of a contract type, and the start checks and passes of
// the record loop, without windows.
class TestInterview : public QObject, StoreFixtureTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void answersFillTheResponseList();
    void identificationScreenComesFirst_data();
    void identificationScreenComesFirst();
    void unusedAnswersAreHiddenAndRefused();
    void incompleteQuestionCancels_data();
    void incompleteQuestionCancels();
    void typeWithOnlyTheOpeningRow_data();
    void typeWithOnlyTheOpeningRow();
    void cancelAfterTheEndChangesNothing();

    void passesTakeOneOrAllRecords();
    void exportFileChecks_data();
    void exportFileChecks();
    void typeWithoutRowsIsRefused_data();
    void typeWithoutRowsIsRefused();
    void misnumberedTypeIsRefused();

private:
    // Prepares the state as the record loop does before a pass: rows of `type`, the first question
    // on show, the answer position before the identification (separate) or before the first
    // question, and a record file holding `records`.
    void preparePass(const QString& type, bool separate, const QStringList& records = {u"x,y"_s});
    QString writeFile(const QString& name, const QByteArray& bytes);

    std::unique_ptr<GenerationState> m_state;
};

// QTest calls this before every test function and every data row, so no answers, rows or messages
// carry over from one case to the next.
void TestInterview::init()
{
    QVERIFY(setUpFixture());
    // Gives the store its one profile row; two cases of identificationScreenComesFirst take the
    // row or its whole table away again.
    QVERIFY(addBlankOfficeProfileRow(*m_store));
    m_state = std::make_unique<GenerationState>();
}

void TestInterview::cleanup()
{
    // The state goes before the fixture, and its record file goes with it.
    m_state.reset();
    tearDownFixture();
}

// A QVERIFY that fails here leaves only this helper; the failure is recorded, but the calling test
// goes on.
void TestInterview::preparePass(const QString& type, bool separate, const QStringList& records)
{
    const Result<QList<ContractTypeRow>> rows = contractTypeRows(*m_store, type);
    QVERIFY(rows);
    m_state->contractType = type;
    // The state gets its own copy of the rows. A test that wants a damaged row must therefore
    // write it to the store before calling this.
    m_state->typeRows = *rows;
    // Row 0 is the opening, which asks nothing, so start moves on from here to row 1, the first
    // question.
    m_state->questionOnShow = 0;
    m_state->answerPosition =
        separate ? GenerationState::beforeIdentification : GenerationState::beforeFirstQuestion;
    QVERIFY(m_state->writeRecordFile(records));
}

// Gives an empty path if the file cannot be opened or if fewer bytes than asked for were written.
QString TestInterview::writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = m_fixture->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

void TestInterview::answersFillTheResponseList()
{
    QVERIFY(createContractTypeWithQuestions(*m_store, u"Fees"_s, u"Opening."_s,
                                            {u"Days"_s, u"Meals"_s, u"Hours"_s}));
    preparePass(u"Fees"_s, false);
    Interview interview(*m_state);
    interview.start(*m_store);

    const QList<int> answers{2, 1, 3};
    const QStringList questions{u"Days"_s, u"Meals"_s, u"Hours"_s};
    // Question numbers count from 1 and positions from 0, so question 3 is on show while the
    // position is 2. The position already belongs to the question on show before ok is called.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(interview.screen(), Screen::Question);
        QCOMPARE(interview.questionNumber(), i + 1);
        QCOMPARE(interview.text(), questions.at(i));
        QCOMPARE(interview.answer(1), NullableText(questions.at(i) + u" A"_s));
        QCOMPARE(interview.answer(3), NullableText(questions.at(i) + u" C"_s));
        QCOMPARE(m_state->answerPosition, i);
        interview.ok(answers.at(i));
    }
    QCOMPARE(interview.screen(), Screen::Finished);
    QCOMPARE(m_state->chosenAnswers(), (QList<Answer>{2, 1, 3}));
    // The last ok does not move the position past the last answer.
    QCOMPARE(m_state->answerPosition, 2);

    // The next pass over the same state starts the list again.
    preparePass(u"Fees"_s, false);
    Interview next(*m_state);
    next.start(*m_store);
    QCOMPARE(next.questionNumber(), 1);
    // The state still holds {2, 1, 3} from the first pass. Storing at position 0 cuts that to {3},
    // so nothing old remains even while later questions are still open.
    next.ok(3);
    QCOMPARE(m_state->chosenAnswers(), QList<Answer>{3});
}

void TestInterview::identificationScreenComesFirst_data()
{
    QTest::addColumn<QString>("profile"); // "row", "no row" or "unreadable"
    QTest::addColumn<NullableText>("identifier");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("expected"); // the text of the first screen

    QTest::newRow("fields named") << u"row"_s << NullableText(u"<<F2>>, <<F1>>"_s) << u"Doe,Jane"_s
                                  << identificationMessage(u"Jane, Doe"_s);
    // A placeholder may be written with a small f. The record has two fields, so <<F3>> stays in
    // the text as written, whereas fillPlaceholders on a page puts nothing in its place.
    QTest::newRow("quoted fields")
        << u"row"_s << NullableText(u"<<f1>> (<<F3>>)"_s) << u"\"Doe\",\"Jane\""_s
        << identificationMessage(u"Doe (<<F3>>)"_s);
    // A Null template leaves only the heading, with no identifier after it.
    QTest::newRow("Null template") << u"row"_s << NullableText() << u"Doe,Jane"_s
                                   << u"Beginning questions for record identified as: "_s;
    // A store without a profile row has the blank profile, whose template is a single space.
    QTest::newRow("no profile row") << u"no row"_s << NullableText(u"<<F1>>"_s) << u"Doe,Jane"_s
                                    << identificationMessage(u" "_s);
    // If the profile cannot be read, there is no identification screen and the interview opens
    // with the first question.
    QTest::newRow("unreadable profile")
        << u"unreadable"_s << NullableText(u"<<F1>>"_s) << u"Doe,Jane"_s << u"Days"_s;
}

void TestInterview::identificationScreenComesFirst()
{
    QFETCH(QString, profile);
    QFETCH(NullableText, identifier);
    QFETCH(QString, record);
    QFETCH(QString, expected);

    // The file named here does not exist, and that does no harm: the interview takes the record
    // from the state's record file, and only the identifier template matters.
    QVERIFY(setExportFile(*m_store, u"/nowhere/export.txt"_s, identifier));
    if (profile == u"no row"_s)
        QVERIFY(m_store->exec(u"DELETE FROM Userinfo"_s));
    else if (profile == u"unreadable"_s)
        QVERIFY(m_store->exec(u"DROP TABLE Userinfo"_s));
    const bool hasProfile = profile != u"unreadable"_s;
    QVERIFY(createContractTypeWithQuestions(*m_store, u"Fees"_s, u"Opening."_s,
                                            {u"Days"_s, u"Meals"_s}));
    preparePass(u"Fees"_s, true, {record});

    Interview interview(*m_state);
    interview.start(*m_store);
    QCOMPARE(interview.text(), expected);
    if (hasProfile) {
        QCOMPARE(interview.screen(), Screen::Identification);
        QCOMPARE(interview.questionNumber(), 0);
        // Showing the identification moves the position one step, from before the identification
        // to before the first question, where no answer can be stored yet.
        QCOMPARE(m_state->answerPosition, GenerationState::beforeFirstQuestion);
        for (int k = 1; k <= maxAnswers; ++k)
            QCOMPARE(interview.answer(k), NullableText());
        // OK stores nothing on this screen and brings question 1.
        interview.ok(1);
        QVERIFY(m_state->chosenAnswers().isEmpty());
    }
    // Both ways meet here: after OK on the identification, or at once if that screen was left out,
    // question 1 is on show at position 0. The final list is {2, 1} in both cases, without the 1
    // given to the identification screen.
    QCOMPARE(interview.screen(), Screen::Question);
    QCOMPARE(interview.questionNumber(), 1);
    QCOMPARE(interview.text(), u"Days"_s);
    QCOMPARE(m_state->answerPosition, 0);
    interview.ok(2);
    interview.ok(1);
    QCOMPARE(interview.screen(), Screen::Finished);
    QCOMPARE(m_state->chosenAnswers(), (QList<Answer>{2, 1}));
}

void TestInterview::unusedAnswersAreHiddenAndRefused()
{
    QVERIFY(createContractType(*m_store, u"Fees"_s));
    QVERIFY(writeContractRow(*m_store, u"Fees"_s, 1, u"Which days?"_s,
                             {u"Two"_s, u"Three"_s, u""_s, u"Five"_s}));
    preparePass(u"Fees"_s, false);
    Interview interview(*m_state);
    interview.start(*m_store);

    // An answer stored as empty text and one not given both come back as Null. The gap keeps its
    // number: "Five" is answer 4 and does not move up to 3.
    const QList<NullableText> expected{u"Two"_s,     u"Three"_s,   std::nullopt, u"Five"_s,
                                       std::nullopt, std::nullopt, std::nullopt};
    for (int k = 1; k <= maxAnswers; ++k)
        QCOMPARE(interview.answer(k), expected.at(k - 1));
    // 0 and 8 lie just outside the seven answers a row can have, and give Null instead of reaching
    // past them.
    QCOMPARE(interview.answer(0), NullableText());
    QCOMPARE(interview.answer(8), NullableText());

    // 0 and 8 are out of range, 3 is the empty answer and 6 was not given. After a refusal the
    // same question stays on show and nothing is stored, so the user can choose again.
    for (int refused : {0, 3, 6, 8}) {
        interview.ok(refused);
        QCOMPARE(interview.screen(), Screen::Question);
        QVERIFY(m_state->chosenAnswers().isEmpty());
    }
    interview.ok(4);
    QCOMPARE(interview.screen(), Screen::Finished);
    QCOMPARE(m_state->chosenAnswers(), QList<Answer>{4});
}

// A question needs both its text and its answer 1 to be put; the last row has an answer B, but
// that does not make up for the missing first one.
void TestInterview::incompleteQuestionCancels_data()
{
    QTest::addColumn<int>("badRow");
    QTest::addColumn<NullableText>("question");
    QTest::addColumn<QStringList>("answers");

    QTest::newRow("first question without text") << 1 << NullableText() << QStringList{u"A"_s};
    QTest::newRow("second question without text") << 2 << NullableText() << QStringList{u"A"_s};
    QTest::newRow("second question without answer 1")
        << 2 << NullableText(u"Q"_s) << QStringList{u""_s, u"B"_s};
}

void TestInterview::incompleteQuestionCancels()
{
    QFETCH(int, badRow);
    QFETCH(NullableText, question);
    QFETCH(QStringList, answers);

    QVERIFY(createContractTypeWithQuestions(*m_store, u"Fees"_s, u"Opening."_s,
                                            {u"Days"_s, u"Meals"_s, u"Hours"_s}));
    // Overwrites one row of a sound type, so that the rows before it can still be answered.
    QVERIFY(writeContractRow(*m_store, u"Fees"_s, badRow, question, answers));
    preparePass(u"Fees"_s, false);
    Interview interview(*m_state);
    interview.start(*m_store);
    // Answers the sound questions in front of the bad row. For a bad row 1 the loop does not run,
    // as start itself has already cancelled.
    for (int row = 1; row < badRow; ++row)
        interview.ok(1);
    QCOMPARE(interview.screen(), Screen::Cancelled);
    // The answers given before the bad row stay in the list: one for row 2, none for row 1. A
    // caller must therefore go by the screen and not by the list.
    QCOMPARE(m_state->chosenAnswers().size(), badRow - 1);
    // Cancelled is final: a further ok brings back no question.
    interview.ok(1);
    QCOMPARE(interview.screen(), Screen::Cancelled);
}

void TestInterview::typeWithOnlyTheOpeningRow_data()
{
    QTest::addColumn<bool>("separate");
    QTest::newRow("together") << false;
    QTest::newRow("separate") << true;
}

// Without questions the interview finishes by itself, in start or, if records are taken one by
// one, on OK of the identification screen. That screen is still shown, and the question number
// stays 0.
void TestInterview::typeWithOnlyTheOpeningRow()
{
    QFETCH(bool, separate);
    QVERIFY(createContractTypeWithQuestions(*m_store, u"Fees"_s, u"Opening."_s, {}));
    preparePass(u"Fees"_s, separate);
    Interview interview(*m_state);
    interview.start(*m_store);
    if (separate) {
        QCOMPARE(interview.screen(), Screen::Identification);
        interview.ok(1);
    }
    QCOMPARE(interview.screen(), Screen::Finished);
    QCOMPARE(interview.questionNumber(), 0);
    QVERIFY(m_state->chosenAnswers().isEmpty());
}

void TestInterview::cancelAfterTheEndChangesNothing()
{
    QVERIFY(createContractTypeWithQuestions(*m_store, u"Fees"_s, u"Opening."_s, {u"Days"_s}));
    preparePass(u"Fees"_s, false);
    Interview interview(*m_state);
    interview.start(*m_store);
    interview.cancel();
    QCOMPARE(interview.screen(), Screen::Cancelled);

    preparePass(u"Fees"_s, false);
    Interview finished(*m_state);
    finished.start(*m_store);
    finished.ok(2);
    // Finished is final as well. A cancel that comes afterwards must not turn a complete interview
    // into a cancelled one, so the stored answers stand.
    finished.cancel();
    QCOMPARE(finished.screen(), Screen::Finished);
    QCOMPARE(m_state->chosenAnswers(), QList<Answer>{2});
}

void TestInterview::passesTakeOneOrAllRecords()
{
    const QStringList records{u"a,1"_s, u"b,2"_s, u"c,3"_s};
    RecordQueue separate(records);
    QCOMPARE(separate.recordsLeft(), 3);
    QCOMPARE(separate.takePass(RecordQueue::Mode::Separate), QStringList{u"a,1"_s});
    QCOMPARE(separate.takePass(RecordQueue::Mode::Separate), QStringList{u"b,2"_s});
    QCOMPARE(separate.recordsLeft(), 1);
    // Together takes whatever is left, not the list the queue began with: after two separate
    // passes that is one record.
    QCOMPARE(separate.takePass(RecordQueue::Mode::Together), QStringList{u"c,3"_s});
    QCOMPARE(separate.recordsLeft(), 0);
    // An empty queue gives an empty list in place of a failure.
    QVERIFY(separate.takePass(RecordQueue::Mode::Separate).isEmpty());

    RecordQueue together(records);
    QCOMPARE(together.takePass(RecordQueue::Mode::Together), records);
    QCOMPARE(together.recordsLeft(), 0);
}

// A refused file gives no records and one message whose title tells the reason; an accepted one
// gives its records and no message.
void TestInterview::exportFileChecks_data()
{
    QTest::addColumn<QString>("file");       // "" for no file named, "missing", "folder"
    QTest::addColumn<QByteArray>("content"); // written to the file otherwise
    QTest::addColumn<QString>("title");      // of the message, "" for none
    QTest::addColumn<QStringList>("records");

    QTest::newRow("none named") << u""_s << QByteArray() << u"No Export File!"_s << QStringList();
    QTest::newRow("missing") << u"missing"_s << QByteArray() << u"Invalid Export File!"_s
                             << QStringList();
    // The path exists but is no file that can be read, so it is reported like a missing one.
    QTest::newRow("a folder") << u"folder"_s << QByteArray() << u"Invalid Export File!"_s
                              << QStringList();
    QTest::newRow("empty") << u"export.txt"_s << QByteArray() << u"Empty Export File!"_s
                           << QStringList();
    // Lines of fewer than two characters are not taken as records. Here that leaves nothing of
    // "a", the empty line and "b", so the file counts as empty although it has bytes.
    QTest::newRow("only short lines") << u"export.txt"_s << QByteArray("a\r\n\r\nb\n")
                                      << u"Empty Export File!"_s << QStringList();
    QTest::newRow("short lines passed over")
        << u"export.txt"_s << QByteArray("Doe,Jane\r\nx\r\n\r\nRoe,Rick\r\n\r\n") << u""_s
        << QStringList{u"Doe,Jane"_s, u"Roe,Rick"_s};
    // Two characters are enough for a record, and the last line counts without a line break behind
    // it.
    QTest::newRow("last line without break")
        << u"export.txt"_s << QByteArray("ab\ncd") << u""_s << QStringList{u"ab"_s, u"cd"_s};
}

void TestInterview::exportFileChecks()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, title);
    QFETCH(QStringList, records);

    // Stays Null for the case in which no file is named.
    NullableText path;
    if (file == u"missing"_s)
        path = m_fixture->filePath(u"missing.txt"_s);
    else if (file == u"folder"_s)
        path = m_fixture->folder();
    else if (!file.isEmpty())
        path = writeFile(file, content);
    QVERIFY(setExportFile(*m_store, path, u" "_s));

    ScriptedUiServices& ui = *m_ui;
    const std::optional<QStringList> read = loadExportRecords(*m_store, ui);
    if (title.isEmpty()) {
        QVERIFY(ui.messages.isEmpty());
        QCOMPARE(read, std::optional<QStringList>(records));
        return;
    }
    // A refusal gives no value at all, so a caller can tell it from a list; the single message is
    // counted before its parts are read.
    QVERIFY(!read);
    QCOMPARE(ui.messages.size(), 1);
    QCOMPARE(ui.messages.at(0).title, title);
    QCOMPARE(ui.messages.at(0).icon, MessageIcon::Exclamation);
    QCOMPARE(ui.messages.at(0).buttons, MessageButtons::Ok);
}

void TestInterview::typeWithoutRowsIsRefused_data()
{
    QTest::addColumn<bool>("tableExists");
    QTest::newRow("table without rows") << true;
    QTest::newRow("no such table") << false;
}

void TestInterview::typeWithoutRowsIsRefused()
{
    QFETCH(bool, tableExists);
    if (tableExists) {
        QVERIFY(createContractType(*m_store, u"Fees"_s));
        // The table stays readable but loses its opening row too, which a usable type needs to
        // have.
        QVERIFY(m_store->exec(u"DELETE FROM "_s + quoteIdentifier(u"Fees"_s)));
    }
    ScriptedUiServices& ui = *m_ui;
    QVERIFY(!loadContractTypeRows(*m_store, ui, u"Fees"_s));
    QCOMPARE(ui.messages.size(), 1);
    // A table that cannot be read says why in the store's own words after the message.
    const Result<QList<ContractTypeRow>> read = contractTypeRows(*m_store, u"Fees"_s);
    // Reading a table without rows succeeds with an empty list. The refusal comes from
    // loadContractTypeRows, which is why no reason follows the message in that case.
    QCOMPARE(bool(read), tableExists);
    QCOMPARE(ui.messages.at(0).text,
             u"Error loading contract: Fees!\nThe contract type is corrupted!"_s +
                 (tableExists ? QString() : u'\n' + read.failure().message));
    // Without this check an empty reason would still match the text above, as both sides would
    // merely end in a line break.
    if (!tableExists)
        QVERIFY(!read.failure().message.isEmpty());
    QCOMPARE(ui.messages.at(0).title, applicationTitle);
    QCOMPARE(ui.messages.at(0).icon, MessageIcon::None);
    QCOMPARE(ui.messages.at(0).buttons, MessageButtons::Ok);

    // The collected messages are dropped so that the check below sees only those of the second
    // type.
    ui.messages.clear();
    QVERIFY(createContractTypeWithQuestions(*m_store, u"Other"_s, u"Opening."_s, {}));
    // One row, the opening, is enough for a type to be accepted.
    QCOMPARE(loadContractTypeRows(*m_store, ui, u"Other"_s)->size(), 1);
    QVERIFY(ui.messages.isEmpty());
}

void TestInterview::misnumberedTypeIsRefused()
{
    QVERIFY(createContractTypeWithQuestions(*m_store, u"Fees"_s, u"Opening."_s,
                                            {u"Days?"_s, u"Meals?"_s}));
    // Gives the first question's row the number -1. The table itself can still be read, so it is
    // the numbering that makes the type unusable.
    QVERIFY(m_store->exec(u"UPDATE Fees SET Forder = -1 WHERE Forder = 1"_s));
    ScriptedUiServices& ui = *m_ui;
    QVERIFY(!loadContractTypeRows(*m_store, ui, u"Fees"_s));
    // The heading is the same as for a type without rows; the damage text follows it where a table
    // that cannot be read has the store's words.
    QCOMPARE(ui.messageTexts(),
             QStringList{u"Error loading contract: Fees!\nThe contract type is corrupted!\n"_s +
                         contractTypeDamagedMessage(u"Fees"_s, u"a row is numbered -1"_s)});
    // The comparison above builds its expected text with the same function, so the wording is
    // checked here on its own, as far as the reason.
    QVERIFY(contractTypeDamagedMessage(u"Fees"_s, u"a row is numbered -1"_s)
                .startsWith(u"The contract type \"Fees\" is damaged: a row is numbered -1."_s));
}

QTEST_GUILESS_MAIN(TestInterview)
#include "tst_interview.moc"
