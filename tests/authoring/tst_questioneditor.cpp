/*
 * Exercises QuestionEditor through its public calls alone and checks two sides after them: what a
 * window would show, condensed by shown() into one line, and what the store holds, read back
 * separately from the editor. A test fills a new QuestionFixture with contract types, opens an
 * editor on it, then selects, edits, adds or deletes. The later tests make the store refuse a
 * change or alter it behind the editor's back, to prove that nothing is half written and that what
 * was typed survives. List positions count from 0, answer numbers and question rows from 1.
 */
#include "InjectedFailures.h"
#include "QuestionFixture.h"
#include "authoring/QuestionEditor.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using State = QuestionEditor::State;
using SaveOutcome = QuestionEditor::SaveOutcome;
using AddPlace = QuestionEditor::AddPlace;
using DeleteCheck = QuestionEditor::DeleteCheck;
using PendingEditAnswer = QuestionEditor::PendingEditAnswer;
using Notices = QuestionEditor::Notices;

const QString fees = u"Fees"_s;
const QString notice = u"Notice"_s;
// The messages are spelled out here, not taken from the editor, so that a change of wording there
// fails a test. A bare CR parts the two lines.
const QString addWhere =
    u"Do you wish to add the question at the beginning of the list?\r"
    "(Otherwise the question will be inserted after the currently selected question.)"_s;
const QString noSelection = u"There is no Question selected."_s;
const QString blankQuestion = u"The question box cannot be left blank."_s;
const QString noAnswer = u"Each question must have at least one answer."_s;
const QString duplicate = u"The question you are trying to save already exists."_s;
const QString closeQuestion =
    u"The current question has been changed.  Do you wish to save the changes?"_s;

// The texts of the notices, in order.
QStringList texts(const Notices& notices)
{
    QStringList list;
    for (const QuestionEditor::Notice& notice : notices)
        list << notice.text;
    return list;
}

// What the window would show, in one line: the state, the enabled controls among the type box,
// the list, Add, SAVE and Delete, the exit button's caption and whether the boxes are open.
QString shown(const QuestionEditor& editor)
{
    // Indexed by the number of the state, so the names must stand in the order of the State
    // enumeration.
    static const QStringList names{u"Browsing"_s, u"EmptyType"_s, u"Adding"_s, u"Changed"_s,
                                   u"Unavailable"_s};
    QStringList enabled;
    if (editor.typeChoiceEnabled())
        enabled << u"type"_s;
    if (editor.listEnabled())
        enabled << u"list"_s;
    if (editor.addEnabled())
        enabled << u"add"_s;
    if (editor.saveEnabled())
        enabled << u"save"_s;
    if (editor.deleteEnabled())
        enabled << u"delete"_s;
    // The arg() overload with several arguments fills the places in one pass. An example: browsing
    // with a question loaded gives "Browsing: type list add delete | EXIT | open".
    return u"%1: %2 | %3 | %4"_s.arg(names.at(int(editor.state())), enabled.join(u' '),
                                     editor.exitCaption(),
                                     editor.boxesOpen() ? u"open"_s : u"closed"_s);
}

const QString browsing = u"Browsing: type list add delete | EXIT | open"_s;
// The type has questions but none is loaded: the list and Delete are enabled although the boxes
// are closed.
const QString browsingNothingSelected = u"Browsing: type list add delete | EXIT | closed"_s;
const QString emptyType = u"EmptyType: type add | EXIT | closed"_s;
// No control is enabled, so the joined list is empty and two blanks stand before the bar. This is
// an addition that SAVE still waits on, until the first edit.
const QString addingUntouched = u"Adding:  | Cancel | open"_s;
const QString adding = u"Adding: save | Cancel | open"_s;
const QString changed = u"Changed: save | Cancel | open"_s;

} // namespace

// The question editor without its window: states, the messages it reports and what reaches the
// store.
class TestQuestionEditor : public QObject {
    Q_OBJECT

private slots:
    void init();

    void opening_data();
    void opening();

    void editingAQuestion();
    void unchangedAnswerTextChangesNothing();
    void captionOfSpacesOnly();
    void answerTextWithoutCaptionIsSaved();
    void saveChecks_data();
    void saveChecks();
    void overlongCaptionFromAnOldStore();

    void addingAskWhere_data();
    void addingAskWhere();
    void addingToAnEmptyType();
    void duplicateIsRefused();
    void cancelDropsTheEdit_data();
    void cancelDropsTheEdit();

    void deleting_data();
    void deleting();
    void deleteAnsweredNo();

    void anotherTypeKeepsThePosition_data();
    void anotherTypeKeepsThePosition();
    void typeAfterAnEmptyTypeSelectsNothing();
    void corruptedType();

    void closing_data();
    void closing();

    void failedChangesLeaveStoreAndScreen_data();
    void failedChangesLeaveStoreAndScreen();
    void questionGoneFromTheStore();
    void changedAtAnotherWorkstation_data();
    void changedAtAnotherWorkstation();

private:
    QuestionFixture& fixture() { return *m_fixture; }
    // An editor on the fixture's store, opened.
    std::unique_ptr<QuestionEditor> openEditor();
    // The question texts the store holds for `type`, in order.
    QStringList storedQuestions(const QString& type);

    // Replaced by init() before each test function and each data row, so no test sees the types of
    // another.
    std::unique_ptr<QuestionFixture> m_fixture;
    // What the last openEditor() reported.
    Notices m_openNotices;
};

void TestQuestionEditor::init()
{
    // The new fixture is built before the assignment destroys the previous one. The editors are
    // local to the tests and are gone by then.
    m_fixture = std::make_unique<QuestionFixture>();
    QVERIFY(fixture().isReady());
}

std::unique_ptr<QuestionEditor> TestQuestionEditor::openEditor()
{
    auto editor = std::make_unique<QuestionEditor>(fixture().store());
    // Kept in a member because the function already returns the editor; the next call overwrites
    // them.
    m_openNotices = editor->open();
    return editor;
}

QStringList TestQuestionEditor::storedQuestions(const QString& type)
{
    const Result<QuestionList> list = listQuestions(fixture().store(), type);
    // A list that cannot be read must not look like a type without questions, which gives an empty
    // list.
    if (!list)
        return {u"unreadable"_s};
    QStringList texts;
    for (const QuestionEntry& entry : list->questions)
        texts << entry.text;
    return texts;
}

void TestQuestionEditor::opening_data()
{
    // A name with nothing after the colon is a type without questions; "!" there is a type whose
    // rows are all deleted.
    QTest::addColumn<QStringList>("types"); // "name:question,question"
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("first type with questions") << QStringList{u"Fees:Days,Meals"_s, u"Notice:"_s}
                                               << browsing << u"Days"_s << QStringList();
    QTest::newRow("types listed without regard to case")
        << QStringList{u"notice:"_s, u"Fees:Days"_s} << browsing << u"Days"_s << QStringList();
    // The editor stays with the first type although the second one has a question to show.
    QTest::newRow("first type without questions")
        << QStringList{u"Alpha:"_s, u"Fees:Days"_s} << emptyType << QString() << QStringList();
    // With no type at all even the type box is disabled; in the corrupted case below it stays
    // enabled, so that another type can be chosen.
    QTest::newRow("no contract types")
        << QStringList() << u"Unavailable:  | EXIT | closed"_s << QString() << QStringList();
    QTest::newRow("first type corrupted")
        << QStringList{u"Alpha:!"_s, u"Fees:Days"_s} << u"Unavailable: type | EXIT | closed"_s
        << QString() << QStringList{u"Error: the Alphacontract is corrupted."_s};
}

void TestQuestionEditor::opening()
{
    QFETCH(QStringList, types);
    QFETCH(QString, state);
    QFETCH(QString, question);
    QFETCH(QStringList, messages);
    for (const QString& type : std::as_const(types)) {
        const QString name = type.section(u':', 0, 0);
        const QString questions = type.section(u':', 1);
        // An empty part needs its own case: split() on an empty string gives a list of one empty
        // string, which would add a blank question.
        QVERIFY(fixture().addType(name, questions == u"!"_s || questions.isEmpty()
                                            ? QStringList()
                                            : questions.split(u',')));
        // A type without questions still has its opening row 0. Deleting that too is what makes
        // the type corrupted, not empty.
        if (questions == u"!"_s)
            QVERIFY(fixture().exec(u"DELETE FROM "_s + quoteIdentifier(name)));
    }

    auto editor = openEditor();
    QCOMPARE(shown(*editor), state);
    QCOMPARE(editor->record().question, question);
    QCOMPARE(texts(m_openNotices), messages);
    for (const QuestionEditor::Notice& notice : std::as_const(m_openNotices))
        QVERIFY(!notice.warning);
    // The first type counts as chosen even when it is corrupted; -1 is left for a store without
    // types.
    QCOMPARE(editor->contractTypeIndex(), types.isEmpty() ? -1 : 0);
    if (!question.isEmpty()) {
        QCOMPARE(editor->selectedQuestion(), 0);
        // The record's arrays count from 0 while answerTextEnabled() takes answer numbers from 1,
        // so captions[1] belongs to answer 2. The fixture gives no caption to answer 4, whose text
        // is therefore disabled.
        QCOMPARE(editor->record().captions[1], question + u" B"_s);
        QCOMPARE(editor->record().answerTexts[1], question + u" B chosen."_s);
        QVERIFY(editor->answerTextEnabled(3));
        QVERIFY(!editor->answerTextEnabled(4));
    }
}

void TestQuestionEditor::editingAQuestion()
{
    QVERIFY(fixture().addType(fees, {u"Days"_s, u"Meals"_s, u"Hours"_s}));
    auto editor = openEditor();
    // An empty list of notices means that the selection went through without a complaint.
    QVERIFY(editor->selectQuestion(1).isEmpty());
    QCOMPARE(editor->record().question, u"Meals"_s);
    QCOMPARE(shown(*editor), browsing);

    editor->setQuestionText(u"Meals per day"_s);
    QCOMPARE(shown(*editor), changed);
    // While changed the list does not take another choice.
    QVERIFY(editor->selectQuestion(2).isEmpty());
    QCOMPARE(editor->record().question, u"Meals per day"_s);
    // Answer 4 starts without a caption; giving it one is what enables its text.
    editor->setCaption(4, u"Two"_s);
    QVERIFY(editor->answerTextEnabled(4));
    editor->updateText(4, u"Two meals.\nPaid monthly."_s);

    const QuestionEditor::SaveResult saved = editor->save();
    QCOMPARE(saved.outcome, SaveOutcome::Saved);
    QVERIFY(saved.notices.isEmpty());
    QCOMPARE(shown(*editor), browsing);
    QCOMPARE(editor->questionTexts(), (QStringList{u"Days"_s, u"Meals per day"_s, u"Hours"_s}));
    QCOMPARE(editor->selectedQuestion(), 1);
    QCOMPARE(editor->record().question, u"Meals per day"_s);
    // Row 0 is the opening text, so the question at list position 1 is row 2, and answer 4 is
    // index 3 in its arrays.
    const ContractTypeRow row = fixture().fullRows(fees).at(2);
    QCOMPARE(row.fansw[3], NullableText(u"Two"_s));
    // The line break typed as LF is stored as CR LF.
    QCOMPARE(row.ftext[3], NullableText(u"Two meals.\r\nPaid monthly."_s));
    // The body text after the question is not part of the edit and must survive it, here still
    // under the question's former name.
    QCOMPARE(row.fend, NullableText(u"After Meals."_s));
    QVERIFY(m_openNotices.isEmpty());
}

void TestQuestionEditor::unchangedAnswerTextChangesNothing()
{
    QVERIFY(fixture().addType(fees, {u"Days"_s}));
    auto editor = openEditor();
    // The same text as stored is no edit: the editor compares instead of marking a change on each
    // call. Otherwise looking at an answer text and closing it would bring up the question about
    // saving.
    editor->updateText(1, u"Days A chosen."_s);
    QCOMPARE(shown(*editor), browsing);
    editor->updateText(1, u"Days A chosen, weekly."_s);
    QCOMPARE(shown(*editor), changed);
}

void TestQuestionEditor::captionOfSpacesOnly()
{
    QVERIFY(fixture().addType(fees, {u"Days"_s}));
    auto editor = openEditor();
    editor->setCaption(1, u"   "_s);
    // Whether an answer has a caption is judged without the surrounding blanks, already while
    // typing, before finishCaption() trims the text itself.
    QVERIFY(!editor->answerTextEnabled(1));
    editor->setCaption(2, u"  Two  "_s);
    QVERIFY(editor->answerTextEnabled(2));
    // Trimming is left to the end of the entry: "   " becomes empty and "  Two  " becomes "Two".
    editor->finishCaption(1);
    editor->finishCaption(2);
    QCOMPARE(editor->record().captions[0], QString());
    QCOMPARE(editor->record().captions[1], u"Two"_s);

    const QuestionEditor::SaveResult saved = editor->save();
    // Answer 2 has a caption, yet the save is refused: the check for at least one answer looks at
    // answer 1.
    QCOMPARE(saved.outcome, SaveOutcome::Refused);
    QCOMPARE(texts(saved.notices), QStringList{noAnswer});
    QCOMPARE(shown(*editor), changed);
}

void TestQuestionEditor::answerTextWithoutCaptionIsSaved()
{
    QVERIFY(fixture().addType(fees, {u"Days"_s}));
    auto editor = openEditor();
    editor->updateText(2, u"Still kept."_s);
    // Taking the caption away disables the text but does not clear it; the save below writes a
    // Null caption beside the kept text.
    editor->setCaption(2, QString());
    QVERIFY(!editor->answerTextEnabled(2));
    QCOMPARE(editor->save().outcome, SaveOutcome::Saved);
    const ContractTypeRow row = fixture().fullRows(fees).at(1);
    QCOMPARE(row.fansw[1], NullableText());
    QCOMPARE(row.ftext[1], NullableText(u"Still kept."_s));

    // Emptied in the answer text editor, the text is Null once saved.
    editor->updateText(1, QString());
    QCOMPARE(editor->save().outcome, SaveOutcome::Saved);
    QCOMPARE(fixture().fullRows(fees).at(1).ftext[0], NullableText());
}

void TestQuestionEditor::saveChecks_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("firstCaption");
    QTest::addColumn<int>("longCaption"); // answer given a caption of 151 characters, or 0
    QTest::addColumn<QString>("message");

    // Both boxes are empty here and just the question is reported: the checks stop at the first
    // one that fails.
    QTest::newRow("blank question") << QString() << QString() << 0 << blankQuestion;
    QTest::newRow("no first answer") << u"Q"_s << QString() << 0 << noAnswer;
    QTest::newRow("question checked first") << QString() << u"A"_s << 0 << blankQuestion;
    // One character over the limit of 150. Answers 2 to 4 stay empty, so the message has to name
    // the answer by its own number.
    QTest::newRow("caption too long")
        << u"Q"_s << u"A"_s << 5
        << u"Answer 5 has a caption of 151 characters, but a caption holds at most 150. Please "
           "shorten it."_s;
}

void TestQuestionEditor::saveChecks()
{
    QFETCH(QString, question);
    QFETCH(QString, firstCaption);
    QFETCH(int, longCaption);
    QFETCH(QString, message);
    QVERIFY(fixture().addType(fees, {u"Days"_s}));
    const QList<ContractTypeRow> before = fixture().fullRows(fees);
    auto editor = openEditor();
    QVERIFY(editor->asksWhereToAdd());
    // An addition starts from an empty record, so the boxes hold nothing but what the next lines
    // set.
    editor->addQuestion(AddPlace::Beginning);
    editor->setQuestionText(question);
    editor->setCaption(1, firstCaption);
    // The value 0 stands for no long caption; other values are answer numbers, counted from 1.
    if (longCaption > 0)
        editor->setCaption(longCaption, QString(151, u'x'));

    const QuestionEditor::SaveResult saved = editor->save();
    QCOMPARE(saved.outcome, SaveOutcome::Refused);
    // A refusal explains; it is no warning of a failure.
    QCOMPARE(saved.notices, (Notices{{message, false}}));
    QCOMPARE(shown(*editor), adding);
    QCOMPARE(editor->record().question, question);
    QCOMPARE(fixture().fullRows(fees), before);
}

void TestQuestionEditor::overlongCaptionFromAnOldStore()
{
    QVERIFY(fixture().addType(fees, {u"Days"_s}));
    // An older store whose caption column took more: the text is shown whole, not cut.
    const QString longCaption = QString(160, u'c');
    if (testStoresOnServer())
        QSKIP("Only a store file can be written past its CHECK constraints, as old stores were.");
    QVERIFY(fixture().exec(u"PRAGMA ignore_check_constraints = ON"_s));
    QVERIFY(
        fixture().exec(u"UPDATE \"Fees\" SET Fansw2 = '%1' WHERE Forder = 1"_s.arg(longCaption)));
    QVERIFY(fixture().exec(u"PRAGMA ignore_check_constraints = OFF"_s));
    auto editor = openEditor();
    QCOMPARE(editor->record().captions[1], longCaption);
    // The limit of a box is the usual 150 characters, or the length of the loaded caption where
    // that is more: 160 for answer 2, 150 for answer 1. With a fixed limit the box could not hold
    // the stored text.
    QCOMPARE(editor->captionLimit(2), 160);
    QCOMPARE(editor->captionLimit(1), maxCaptionLength);

    // Only the question is edited, but the checks on saving cover the captions that were loaded as
    // well, so the long one stops the save.
    editor->setQuestionText(u"Days of the week"_s);
    const QuestionEditor::SaveResult refused = editor->save();
    QCOMPARE(refused.outcome, SaveOutcome::Refused);
    QCOMPARE(refused.notices.size(), 1);
    QVERIFY(refused.notices.at(0).text.startsWith(u"Answer 2 has a caption of 160 characters"_s));
    QCOMPARE(fixture().fullRows(fees).at(1).fquests, NullableText(u"Days"_s));

    // Shortened to the column's width, it is saved.
    editor->setCaption(2, longCaption.left(maxCaptionLength));
    QCOMPARE(editor->save().outcome, SaveOutcome::Saved);
    QCOMPARE(fixture().fullRows(fees).at(1).fansw[1], NullableText(longCaption.left(150)));
    // Once the shorter caption is saved, the raised limit is gone.
    QCOMPARE(editor->captionLimit(2), maxCaptionLength);
}

void TestQuestionEditor::addingAskWhere_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<AddPlace>("place");
    QTest::addColumn<QStringList>("questions");
    // The list position the new question is expected to have and to be selected at after saving.
    QTest::addColumn<int>("newPosition");

    QTest::newRow("at the beginning")
        << 1 << AddPlace::Beginning << QStringList{u"New"_s, u"Days"_s, u"Meals"_s, u"Hours"_s}
        << 0;
    // Position 1 is selected, so the new question goes to position 2 and Hours moves on to 3.
    QTest::newRow("after the selected one")
        << 1 << AddPlace::AfterSelected << QStringList{u"Days"_s, u"Meals"_s, u"New"_s, u"Hours"_s}
        << 2;
    // Selecting the last question is the way to append: position 2 of three gives position 3.
    QTest::newRow("after the last")
        << 2 << AddPlace::AfterSelected << QStringList{u"Days"_s, u"Meals"_s, u"Hours"_s, u"New"_s}
        << 3;
}

void TestQuestionEditor::addingAskWhere()
{
    QFETCH(int, selected);
    QFETCH(AddPlace, place);
    QFETCH(QStringList, questions);
    QFETCH(int, newPosition);
    QVERIFY(fixture().addType(fees, {u"Days"_s, u"Meals"_s, u"Hours"_s}));
    auto editor = openEditor();
    editor->selectQuestion(selected);

    QVERIFY(editor->asksWhereToAdd());
    // The window puts this text to the user when asksWhereToAdd() is true; the answer is the
    // `place` passed to addQuestion().
    QCOMPARE(addWhereQuestion, addWhere);
    editor->addQuestion(place);
    // A question was on show, so SAVE is enabled at once; nothing is selected.
    QCOMPARE(shown(*editor), adding);
    QCOMPARE(editor->selectedQuestion(), -1);
    // The question shown before must leave nothing behind in the boxes; without captions, no
    // answer text can be opened.
    QCOMPARE(editor->record(), QuestionRecord());
    for (int answerNumber = 1; answerNumber <= maxAnswers; ++answerNumber)
        QVERIFY(!editor->answerTextEnabled(answerNumber));

    editor->setQuestionText(u"New"_s);
    editor->setCaption(1, u"Yes"_s);
    QCOMPARE(editor->save().outcome, SaveOutcome::Saved);
    QCOMPARE(storedQuestions(fees), questions);
    QCOMPARE(editor->questionTexts(), questions);
    QCOMPARE(editor->selectedQuestion(), newPosition);
    QCOMPARE(editor->record().question, u"New"_s);
    QCOMPARE(shown(*editor), browsing);
    // The opening text keeps row 0 even when a question is added at the beginning: that question
    // becomes row 1.
    QCOMPARE(fixture().rows(fees).constFirst(), u"0 - / Opening."_s);
}

void TestQuestionEditor::addingToAnEmptyType()
{
    QVERIFY(fixture().addType(fees, {}));
    auto editor = openEditor();
    QCOMPARE(shown(*editor), emptyType);
    // Nothing selected: no question about where, and SAVE waits for the first edit.
    QVERIFY(!editor->asksWhereToAdd());
    // AfterSelected has nothing to refer to here; the question simply becomes row 1, behind the
    // opening text.
    editor->addQuestion(AddPlace::AfterSelected);
    QCOMPARE(shown(*editor), addingUntouched);
    editor->setQuestionText(u"Only"_s);
    QCOMPARE(shown(*editor), adding);
    editor->setCaption(1, u"Yes"_s);
    QCOMPARE(editor->save().outcome, SaveOutcome::Saved);
    // Each string gives the row number, the question and the body text, with a dash for Null. A
    // question just added has no body text.
    QCOMPARE(fixture().rows(fees), (QStringList{u"0 - / Opening."_s, u"1 Only / -"_s}));
    QCOMPARE(editor->questionTexts(), QStringList{u"Only"_s});
    QCOMPARE(editor->selectedQuestion(), 0);
    QCOMPARE(shown(*editor), browsing);
}

void TestQuestionEditor::duplicateIsRefused()
{
    QVERIFY(fixture().addType(fees, {u"Days"_s}));
    auto editor = openEditor();
    QVERIFY(editor->asksWhereToAdd());
    editor->addQuestion(AddPlace::AfterSelected);
    editor->setQuestionText(u"Days"_s);
    editor->setCaption(1, u"Yes"_s);
    const QuestionEditor::SaveResult refused = editor->save();
    QCOMPARE(refused.outcome, SaveOutcome::Refused);
    QCOMPARE(refused.notices, (Notices{{duplicate, false}}));
    // The refusal leaves the addition open with its text, so it can be corrected in place.
    QCOMPARE(shown(*editor), adding);
    // The user may change the text and save again.
    editor->setQuestionText(u"days"_s);
    QCOMPARE(editor->save().outcome, SaveOutcome::Saved);
    QCOMPARE(storedQuestions(fees), (QStringList{u"Days"_s, u"days"_s}));
}

void TestQuestionEditor::cancelDropsTheEdit_data()
{
    QTest::addColumn<bool>("adding");
    QTest::newRow("a change") << false;
    QTest::newRow("an addition") << true;
}

void TestQuestionEditor::cancelDropsTheEdit()
{
    QFETCH(bool, adding);
    QVERIFY(fixture().addType(fees, {u"Days"_s, u"Meals"_s}));
    const QList<ContractTypeRow> before = fixture().fullRows(fees);
    auto editor = openEditor();
    // Position 1, not the 0 that opening selects, so that returning to it after the cancel can be
    // told from starting over.
    editor->selectQuestion(1);
    if (adding)
        editor->addQuestion(AddPlace::Beginning);
    editor->setQuestionText(u"Something else"_s);
    QCOMPARE(editor->exitCaption(), u"Cancel"_s);

    // The same button cancels while an edit is pending and closes otherwise, which is why it is
    // pressed twice in this test.
    const QuestionEditor::CloseResult cancelled = editor->exitOrCancel();
    QVERIFY(!cancelled.closes);
    QVERIFY(cancelled.notices.isEmpty());
    QCOMPARE(shown(*editor), browsing);
    // Adding had cleared the selection, so the editor has to remember which question to load
    // again.
    QCOMPARE(editor->selectedQuestion(), 1);
    QCOMPARE(editor->record().question, u"Meals"_s);
    QCOMPARE(fixture().fullRows(fees), before);
    // EXIT now closes.
    QVERIFY(editor->exitOrCancel().closes);
}

void TestQuestionEditor::deleting_data()
{
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("nowSelected"); // the question loaded afterwards
    QTest::addColumn<QString>("state");

    const QStringList three{u"Days"_s, u"Meals"_s, u"Hours"_s};
    QTest::newRow("the first") << three << 0 << QStringList{u"Meals"_s, u"Hours"_s} << u"Meals"_s
                               << browsing;
    // The question that moves into the freed position is loaded: with position 1 deleted, Hours
    // comes from 2 to 1.
    QTest::newRow("in the middle")
        << three << 1 << QStringList{u"Days"_s, u"Hours"_s} << u"Hours"_s << browsing;
    // Nothing follows the last question, so the one before it is loaded: position 2 is gone and
    // Meals at 1 is taken.
    QTest::newRow("the last") << three << 2 << QStringList{u"Days"_s, u"Meals"_s} << u"Meals"_s
                              << browsing;
    QTest::newRow("the only") << QStringList{u"Days"_s} << 0 << QStringList() << QString()
                              << emptyType;
}

void TestQuestionEditor::deleting()
{
    QFETCH(QStringList, questions);
    QFETCH(int, selected);
    QFETCH(QStringList, left);
    QFETCH(QString, nowSelected);
    QFETCH(QString, state);
    QVERIFY(fixture().addType(fees, questions));
    auto editor = openEditor();
    editor->selectQuestion(selected);

    // checkDelete() only says whether to ask the user; deleteQuestion() deletes without asking.
    QCOMPARE(editor->checkDelete(), DeleteCheck::Confirm);
    QVERIFY(editor->deleteQuestion().isEmpty());

    QCOMPARE(storedQuestions(fees), left);
    QCOMPARE(editor->questionTexts(), left);
    QCOMPARE(editor->record().question, nowSelected);
    QCOMPARE(shown(*editor), state);
    // For the only question the expected text is not in the empty list, so indexOf() gives -1,
    // which is also the position after nothing was loaded.
    QCOMPARE(editor->lastLoadedPosition(), left.indexOf(nowSelected));
}

void TestQuestionEditor::deleteAnsweredNo()
{
    QVERIFY(fixture().addType(fees, {u"Days"_s}));
    const QList<ContractTypeRow> before = fixture().fullRows(fees);
    auto editor = openEditor();
    // Asking first changes nothing; answered No, deleteQuestion() is never called.
    QCOMPARE(editor->checkDelete(), DeleteCheck::Confirm);
    QCOMPARE(fixture().fullRows(fees), before);
    QCOMPARE(shown(*editor), browsing);
}

void TestQuestionEditor::anotherTypeKeepsThePosition_data()
{
    QTest::addColumn<QStringList>("otherQuestions");
    QTest::addColumn<QString>("selected");

    QTest::newRow("same position")
        << QStringList{u"One"_s, u"Two"_s, u"Three"_s, u"Four"_s} << u"Three"_s;
    // Position 2 is past the end of two questions, so the last one, at position 1, is taken.
    QTest::newRow("beyond the end selects the last") << QStringList{u"One"_s, u"Two"_s} << u"Two"_s;
    QTest::newRow("without questions") << QStringList() << QString();
}

void TestQuestionEditor::anotherTypeKeepsThePosition()
{
    QFETCH(QStringList, otherQuestions);
    QFETCH(QString, selected);
    QVERIFY(fixture().addType(fees, {u"Days"_s, u"Meals"_s, u"Hours"_s}));
    QVERIFY(fixture().addType(notice, otherQuestions));
    auto editor = openEditor();
    // The position carried over to the other type is that of the question loaded last, here 2.
    editor->selectQuestion(2);

    // Types are listed by name, so Fees is 0 and Notice is 1.
    QVERIFY(editor->chooseContractType(1).isEmpty());
    QCOMPARE(editor->contractType(), notice);
    QCOMPARE(editor->questionTexts(), otherQuestions);
    QCOMPARE(editor->record().question, selected);
    QCOMPARE(shown(*editor), otherQuestions.isEmpty() ? emptyType : browsing);
}

void TestQuestionEditor::typeAfterAnEmptyTypeSelectsNothing()
{
    QVERIFY(fixture().addType(u"Alpha"_s, {}));
    QVERIFY(fixture().addType(fees, {u"Days"_s, u"Meals"_s}));
    auto editor = openEditor();
    QCOMPARE(shown(*editor), emptyType);

    // The empty type left no position to carry over, so nothing is selected although Fees has two
    // questions.
    editor->chooseContractType(1);
    QCOMPARE(shown(*editor), browsingNothingSelected);
    QCOMPARE(editor->selectedQuestion(), -1);
    QCOMPARE(editor->lastLoadedPosition(), -1);

    QCOMPARE(editor->checkDelete(), DeleteCheck::NoSelection);
    QCOMPARE(QuestionEditor::noSelectionNotice().text, noSelection);
    // Without a selection the call does nothing and reports nothing; telling the user is up to the
    // window, which has checkDelete() and noSelectionNotice() for that.
    QVERIFY(editor->deleteQuestion().isEmpty());
    QCOMPARE(storedQuestions(fees), (QStringList{u"Days"_s, u"Meals"_s}));

    // Add Question inserts at the beginning without asking.
    QVERIFY(!editor->asksWhereToAdd());
    editor->addQuestion(AddPlace::AfterSelected);
    QCOMPARE(shown(*editor), addingUntouched);
    editor->setQuestionText(u"First"_s);
    editor->setCaption(1, u"Yes"_s);
    QCOMPARE(editor->save().outcome, SaveOutcome::Saved);
    QCOMPARE(storedQuestions(fees), (QStringList{u"First"_s, u"Days"_s, u"Meals"_s}));
    QCOMPARE(editor->selectedQuestion(), 0);
}

void TestQuestionEditor::corruptedType()
{
    QVERIFY(fixture().addType(fees, {u"Days"_s}));
    QVERIFY(fixture().addType(notice, {}));
    // Deletes the opening row as well, without which the type counts as corrupted.
    QVERIFY(fixture().exec(u"DELETE FROM \"Notice\""_s));
    auto editor = openEditor();

    QCOMPARE(editor->chooseContractType(1),
             (Notices{{u"Error: the Noticecontract is corrupted."_s, false}}));
    QCOMPARE(shown(*editor), u"Unavailable: type | EXIT | closed"_s);
    QVERIFY(editor->questionTexts().isEmpty());
    // Nothing can be added to it; another type can still be chosen.
    editor->addQuestion();
    QCOMPARE(editor->state(), State::Unavailable);
    // Position 0 outlives the corrupted type, so Days is loaded again, unlike after an empty type.
    editor->chooseContractType(0);
    QCOMPARE(shown(*editor), browsing);
    QCOMPARE(editor->record().question, u"Days"_s);
    QCOMPARE(fixture().fullRows(notice), QList<ContractTypeRow>());
}

void TestQuestionEditor::closing_data()
{
    QTest::addColumn<QString>("pending"); // "", "change", "blank"
    QTest::addColumn<PendingEditAnswer>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("messages");

    const QStringList saved{u"Days changed"_s, u"Meals"_s};
    const QStringList unchanged{u"Days"_s, u"Meals"_s};
    // With no edit pending the answer has no effect: even Stay closes.
    QTest::newRow("nothing pending")
        << QString() << PendingEditAnswer::Stay << true << unchanged << QStringList();
    QTest::newRow("Cancel stays") << u"change"_s << PendingEditAnswer::Stay << false << unchanged
                                  << QStringList();
    QTest::newRow("No drops the change")
        << u"change"_s << PendingEditAnswer::Drop << true << unchanged << QStringList();
    QTest::newRow("Yes saves") << u"change"_s << PendingEditAnswer::Save << true << saved
                               << QStringList();
    // A save refused by the editor's own checks does not hold the window open: the message is
    // reported, the edit is lost and the store keeps the old question.
    QTest::newRow("Yes with a blank question closes unsaved")
        << u"blank"_s << PendingEditAnswer::Save << true << unchanged << QStringList{blankQuestion};
}

void TestQuestionEditor::closing()
{
    QFETCH(QString, pending);
    QFETCH(PendingEditAnswer, answer);
    QFETCH(bool, closes);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, messages);
    QVERIFY(fixture().addType(fees, {u"Days"_s, u"Meals"_s}));
    auto editor = openEditor();
    if (pending == u"change"_s)
        editor->setQuestionText(u"Days changed"_s);
    else if (pending == u"blank"_s)
        editor->setQuestionText(QString());

    // The window asks saveBeforeClosingText exactly while an edit is pending.
    QCOMPARE(editor->hasPendingEdit(), !pending.isEmpty());
    QCOMPARE(saveBeforeClosingText, closeQuestion);
    const QuestionEditor::CloseResult result = editor->close(answer);
    QCOMPARE(result.closes, closes);
    QCOMPARE(texts(result.notices), messages);
    QCOMPARE(storedQuestions(fees), stored);
    if (!closes)
        QCOMPARE(shown(*editor), changed);
}

void TestQuestionEditor::failedChangesLeaveStoreAndScreen_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("condition"); // which updates of a row of Fees are refused

    // Adding at the beginning moves Meals from row 2 to row 3, and that is the update refused. The
    // other rows must not stay moved, nor the new question stay in.
    QTest::newRow("adding") << u"add"_s << u"NEW.Forder = 3"_s;
    // A change updates the question's own row, so no condition is needed to hit it.
    QTest::newRow("changing") << u"change"_s << QString();
    // Deleting Days moves Hours from row 3 to row 2. That update is refused, so the deleted
    // question has to come back too.
    QTest::newRow("deleting") << u"delete"_s << u"NEW.Forder = 2 AND OLD.Forder = 3"_s;
}

void TestQuestionEditor::failedChangesLeaveStoreAndScreen()
{
    QFETCH(QString, operation);
    QFETCH(QString, condition);
    const QStringList questions{u"Days"_s, u"Meals"_s, u"Hours"_s};
    QVERIFY(fixture().addType(fees, questions));
    QVERIFY(refuseRowChanges(fixture().store(), u"UPDATE"_s, fees, condition));
    // Read before the editor does anything, as the measure for the whole table, row numbers and
    // texts alike.
    const QList<ContractTypeRow> before = fixture().fullRows(fees);
    auto editor = openEditor();

    QString expectedState;
    Notices notices;
    if (operation == u"delete"_s) {
        // Opening selected the first question, so Days is the one to be deleted.
        notices = editor->deleteQuestion();
        expectedState = browsing;
    } else {
        if (operation == u"add"_s) {
            editor->addQuestion(AddPlace::Beginning);
            // Without a caption the editor's own check would refuse the save and the store would
            // not be reached.
            editor->setCaption(1, u"Yes"_s);
            expectedState = adding;
        } else {
            expectedState = changed;
        }
        editor->setQuestionText(u"Typed"_s);
        const QuestionEditor::SaveResult saved = editor->save();
        // Failed means that the store refused; Refused is kept for cases that the editor explains
        // itself.
        QCOMPARE(saved.outcome, SaveOutcome::Failed);
        notices = saved.notices;
        // What the user typed stays on show.
        QCOMPARE(editor->record().question, u"Typed"_s);
    }
    QCOMPARE(notices.size(), 1);
    const QuestionEditor::Notice& failure = notices.constFirst();
    QVERIFY2(failure.text.contains(u"nothing was changed"_s), qPrintable(failure.text));
    // The editor reports the store's refusal; the window words it.
    QVERIFY(failure.failure);
    QVERIFY2(failure.failure->message.contains(u"injected"_s),
             qPrintable(failure.failure->message));
    // The flag tells a failure of the store from a refusal, whose notices carry false.
    QVERIFY(failure.warning);
    QCOMPARE(fixture().fullRows(fees), before);
    QCOMPARE(editor->questionTexts(), questions);
    QCOMPARE(shown(*editor), expectedState);
}

void TestQuestionEditor::questionGoneFromTheStore()
{
    // Someone else removed a question since the list was read: the editor lists the store anew.
    QVERIFY(fixture().addType(fees, {u"Days"_s, u"Meals"_s, u"Hours"_s}));
    auto editor = openEditor();
    // Goes past the editor, straight to the store. A question is named by its row number and its
    // text together; with Meals gone, Hours moves from row 3 to row 2.
    QVERIFY(deleteQuestion(fixture().store(), fees, {2, u"Meals"_s}));

    // The editor's list still has Hours at position 2, that is row 3, where the store no longer
    // has it. The error makes the editor read the list again and load a question that exists.
    QCOMPARE(texts(editor->selectQuestion(2)),
             QStringList{u"Error Accessing Question. Please try again."_s});
    QCOMPARE(editor->questionTexts(), (QStringList{u"Days"_s, u"Hours"_s}));
    QCOMPARE(editor->record().question, u"Days"_s);
    QCOMPARE(shown(*editor), browsing);

    // A change to a question that went meanwhile is refused, and nothing is written.
    editor->setQuestionText(u"Days changed"_s);
    // Renamed after the editor loaded it, row 1 no longer matches the text that the editor looks
    // for, so there is no record to update.
    QVERIFY(fixture().exec(u"UPDATE \"Fees\" SET Fquests = 'Renamed' WHERE Forder = 1"_s));
    const QuestionEditor::SaveResult refused = editor->save();
    // This is Refused and not ChangedElsewhere: here the question itself cannot be found, while
    // the next test changes other parts of a question that is still there.
    QCOMPARE(refused.outcome, SaveOutcome::Refused);
    QCOMPARE(
        texts(refused.notices),
        QStringList{
            u"This record cannot be saved at this time.\rPlease try again at a later time."_s});
    QCOMPARE(shown(*editor), changed);
    // The name given elsewhere stands; the typed text did not overwrite it.
    QCOMPARE(storedQuestions(fees), (QStringList{u"Renamed"_s, u"Hours"_s}));
}

void TestQuestionEditor::changedAtAnotherWorkstation_data()
{
    QTest::addColumn<QString>("elsewhere"); // what the other workstation changes
    QTest::addColumn<bool>("addsQuestion"); // whether this one adds a question (or changes one)

    QTest::newRow("answer text of the question changed") << u"answer text"_s << false;
    QTest::newRow("caption of the question changed") << u"caption"_s << false;
    // Here the conflict concerns the question that the new one is to follow, as it has moved or
    // gone.
    QTest::newRow("question added before the one followed") << u"insert"_s << true;
    QTest::newRow("question followed deleted") << u"delete"_s << true;
}

void TestQuestionEditor::changedAtAnotherWorkstation()
{
    QFETCH(QString, elsewhere);
    QFETCH(bool, addsQuestion);

    QVERIFY(fixture().addType(fees, {u"Days"_s, u"Meals"_s, u"Hours"_s}));
    auto editor = openEditor();
    QVERIFY(editor->selectQuestion(1).isEmpty());
    if (addsQuestion) {
        editor->addQuestion(AddPlace::AfterSelected);
        editor->setQuestionText(u"Trips"_s);
        editor->setCaption(1, u"Yes"_s);
    } else {
        editor->setQuestionText(u"Meals per day"_s);
    }
    // The edits as typed, compared again after the refused save.
    const QuestionRecord mine = editor->record();

    // The other workstation works on a connection of its own.
    {
        // The block ends this connection before the store is read back and the editor saves.
        Store other;
        QVERIFY(other.open(fixture().storePath()));
        const Result<std::optional<QuestionRecord>> meals =
            loadQuestion(other, fees, {2, u"Meals"_s});
        // Two things are checked: that the read worked and that the question was found, which is
        // an empty optional otherwise.
        QVERIFY(meals && meals->has_value());
        QuestionRecord theirMeals = **meals;
        if (elsewhere == u"answer text"_s)
            theirMeals.answerTexts[0] = u"Lunch and tea."_s;
        else
            theirMeals.captions[2] = u"Three meals"_s;
        QuestionRecord first;
        // For the insert case: placed in row 1, it moves Meals from row 2 to row 3, so "after
        // Meals" no longer means the place the editor knew.
        first.question = u"Fees"_s;
        first.captions[0] = u"Yes"_s;
        if (elsewhere == u"insert"_s) {
            const Result<InsertOutcome> inserted = insertQuestion(other, fees, 1, first);
            QVERIFY(inserted && *inserted == InsertOutcome::Inserted);
        } else {
            const Result<ChangeOutcome> done =
                elsewhere == u"delete"_s ? deleteQuestion(other, fees, {2, u"Meals"_s})
                                         : updateQuestion(other, fees, {2, u"Meals"_s}, theirMeals);
            QVERIFY(done && *done == ChangeOutcome::Done);
        }
    }
    const QList<ContractTypeRow> theirs = fixture().fullRows(fees);
    const QStringList theirQuestions = storedQuestions(fees);

    // Refused without a notice (the window asks what to do); nothing written, the edits kept.
    const QuestionEditor::SaveResult saved = editor->save();
    QCOMPARE(saved.outcome, SaveOutcome::ChangedElsewhere);
    QVERIFY(saved.notices.isEmpty());
    QCOMPARE(fixture().fullRows(fees), theirs);
    QCOMPARE(editor->record(), mine);
    QCOMPARE(shown(*editor), addsQuestion ? adding : changed);
    // Answering Yes on closing runs into the same conflict and must not write either. The result
    // carries it as a flag of its own, so that the window can ask here too.
    QCOMPARE(editor->close(PendingEditAnswer::Save).changedElsewhere, true);
    QCOMPARE(fixture().fullRows(fees), theirs);
    QCOMPARE(shown(*editor), addsQuestion ? adding : changed);

    // Reloaded: the list and the question as the other workstation left them.
    editor->reload();
    QCOMPARE(shown(*editor), browsing);
    QCOMPARE(editor->questionTexts(), theirQuestions);
    const QuestionRecord reloaded = editor->record();
    // In the two cases of a changed question the selection returns to Meals, now with the other
    // side's text.
    if (elsewhere == u"answer text"_s)
        QCOMPARE(reloaded.answerTexts[0], u"Lunch and tea."_s);
    if (elsewhere == u"caption"_s)
        QCOMPARE(reloaded.captions[2], u"Three meals"_s);
    // From there a change saves.
    editor->setQuestionText(u"Changed again"_s);
    QCOMPARE(editor->save().outcome, SaveOutcome::Saved);
    QVERIFY(storedQuestions(fees).contains(u"Changed again"_s));
}

// The editor needs no window, so a QCoreApplication is enough and the tests run without a display.
QTEST_GUILESS_MAIN(TestQuestionEditor)
#include "tst_questioneditor.moc"
