#include "StoreFixture.h"
#include "generation/AnswerChange.h"
#include "generation/Interview.h"

#include <QTest>

using namespace Qt::StringLiterals;

using Reason = AnswerChange::Reason;
using Unanswered = AnswerChange::UnansweredQuestion;
using Choices = QList<std::optional<int>>;
using Answers = QList<Answer>;

namespace {

// The rows of a contract type: the opening row, then one question per entry of `offered`, question
// q (from 1) named "Question q" and offering the answers 1 to offered[q - 1].
QList<ContractTypeRow> typeRows(const QList<int>& offered)
{
    QList<ContractTypeRow> rows{ContractTypeRow{}};
    rows.first().fend = u"Opening."_s;
    for (qsizetype q = 1; q <= offered.size(); ++q) {
        ContractTypeRow row;
        row.forder = int(q);
        row.fquests = u"Question %1"_s.arg(q);
        for (int k = 1; k <= offered.at(q - 1); ++k) {
            row.fansw[std::size_t(k - 1)] = u"Answer %1.%2"_s.arg(q).arg(k);
            row.ftext[std::size_t(k - 1)] = u"Text %1.%2"_s.arg(q).arg(k);
        }
        rows << row;
    }
    return rows;
}

} // namespace

// A change of the answers of a contract: which questions open on which answer, and the answer list
// that a walk over them gives, without windows.
class TestAnswerChange : public QObject, StoreFixtureTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void questionsOpenOnTheAnswersInUse_data();
    void questionsOpenOnTheAnswersInUse();
    void walk_data();
    void walk();
    void aQuestionWithoutAnAnswerWaitsForOne();
    void messageNamesTheQuestionsWithoutAnswer();
    void aNewInterviewOpensOnAnswerOne();

private:
    // Starts the walk of `change` as the question dialog does.
    void startWalk(AnswerChange& change, Interview& interview);
};

void TestAnswerChange::init()
{
    QVERIFY(setUpFixture());
}

void TestAnswerChange::cleanup()
{
    tearDownFixture();
}

void TestAnswerChange::startWalk(AnswerChange& change, Interview& interview)
{
    interview.setAnswersToChoose(change.answersToChoose());
    interview.start(*m_store);
}

void TestAnswerChange::questionsOpenOnTheAnswersInUse_data()
{
    QTest::addColumn<QList<int>>("offered");
    QTest::addColumn<Answers>("inUse");
    QTest::addColumn<Choices>("chosen");
    QTest::addColumn<QList<Unanswered>>("unanswered");
    QTest::addColumn<qsizetype>("dropped");

    QTest::newRow("the type as it was") << QList<int>{3, 3, 3} << Answers{2, 1, 3}
                                        << Choices{2, 1, 3} << QList<Unanswered>{} << qsizetype(0);
    QTest::newRow("a question added")
        << QList<int>{3, 3, 3} << Answers{2, 1} << Choices{2, 1, std::nullopt}
        << QList<Unanswered>{{2, u"Question 3"_s, Reason::New}} << qsizetype(0);
    QTest::newRow("a question removed") << QList<int>{3, 3} << Answers{2, 1, 3} << Choices{2, 1}
                                        << QList<Unanswered>{} << qsizetype(1);
    QTest::newRow("an answer no longer offered")
        << QList<int>{3, 2, 3} << Answers{2, 3, 3} << Choices{2, std::nullopt, 3}
        << QList<Unanswered>{{1, u"Question 2"_s, Reason::Changed}} << qsizetype(0);
    QTest::newRow("answers that are no answer numbers")
        << QList<int>{3, 3} << Answers{0, 8} << Choices{std::nullopt, std::nullopt}
        << QList<Unanswered>{{0, u"Question 1"_s, Reason::Changed},
                             {1, u"Question 2"_s, Reason::Changed}}
        << qsizetype(0);
    QTest::newRow("no answers at all")
        << QList<int>{1, 1} << Answers{} << Choices{std::nullopt, std::nullopt}
        << QList<Unanswered>{{0, u"Question 1"_s, Reason::New}, {1, u"Question 2"_s, Reason::New}}
        << qsizetype(0);
    QTest::newRow("a type without questions")
        << QList<int>{} << Answers{1} << Choices{} << QList<Unanswered>{} << qsizetype(1);
}

void TestAnswerChange::questionsOpenOnTheAnswersInUse()
{
    QFETCH(QList<int>, offered);
    QFETCH(Answers, inUse);
    QFETCH(Choices, chosen);
    QFETCH(QList<Unanswered>, unanswered);
    QFETCH(qsizetype, dropped);

    AnswerChange change(typeRows(offered), inUse);
    QCOMPARE(change.questionCount(), offered.size());
    QCOMPARE(change.answersToChoose(), chosen);
    QCOMPARE(change.unansweredQuestions(), unanswered);
    QCOMPARE(change.droppedAnswers(), dropped);
    QCOMPARE(change.answersInUse(), inUse);

    // Walked as the dialog walks it, each question opens on its answer or on none.
    Interview interview(change.walk());
    startWalk(change, interview);
    Choices opened;
    while (interview.screen() == Interview::Screen::Question) {
        opened << interview.answerToChoose();
        interview.ok(interview.answerToChoose().value_or(1));
    }
    QCOMPARE(opened, chosen);
    QVERIFY(interview.isFinished());
}

void TestAnswerChange::walk_data()
{
    QTest::addColumn<Answers>("inUse");
    // What OK is pressed with at each question; 0 presses it on the answer the question opens
    // with. Fewer entries than questions: the walk is cancelled after the last.
    QTest::addColumn<QList<int>>("presses");
    QTest::addColumn<std::optional<Answers>>("after");

    QTest::newRow("Enter at every question keeps the answers")
        << Answers{2, 1, 3} << QList<int>{0, 0, 0} << std::optional(Answers{2, 1, 3});
    QTest::newRow("the second answer changed")
        << Answers{2, 1, 3} << QList<int>{0, 3, 0} << std::optional(Answers{2, 3, 3});
    QTest::newRow("cancelled at the second question")
        << Answers{2, 1, 3} << QList<int>{3} << std::optional<Answers>();
    QTest::newRow("cancelled at the last question")
        << Answers{2, 1, 3} << QList<int>{1, 2} << std::optional<Answers>();
    QTest::newRow("cancelled at the first question")
        << Answers{2, 1, 3} << QList<int>{} << std::optional<Answers>();
    QTest::newRow("a new question answered")
        << Answers{2, 1} << QList<int>{0, 0, 2} << std::optional(Answers{2, 1, 2});
    QTest::newRow("answers beyond the last question left out")
        << Answers{2, 1, 3, 1, 1} << QList<int>{0, 0, 0} << std::optional(Answers{2, 1, 3});
}

void TestAnswerChange::walk()
{
    QFETCH(Answers, inUse);
    QFETCH(QList<int>, presses);
    QFETCH(std::optional<Answers>, after);

    AnswerChange change(typeRows({3, 3, 3}), inUse);
    Interview interview(change.walk());
    startWalk(change, interview);
    for (int press : presses) {
        QCOMPARE(interview.screen(), Interview::Screen::Question);
        interview.ok(press == 0 ? interview.answerToChoose().value_or(0) : press);
    }
    if (presses.size() < change.questionCount()) {
        interview.cancel();
        QCOMPARE(interview.screen(), Interview::Screen::Cancelled);
    }
    QCOMPARE(change.answersAfter(), after);
    // The answers in use are the caller's to keep or replace.
    QCOMPARE(change.answersInUse(), inUse);
}

void TestAnswerChange::aQuestionWithoutAnAnswerWaitsForOne()
{
    AnswerChange change(typeRows({3, 3}), {2});
    Interview interview(change.walk());
    startWalk(change, interview);
    interview.ok(*interview.answerToChoose());
    QCOMPARE(interview.questionNumber(), 2);
    QCOMPARE(interview.answerToChoose(), std::nullopt);

    // OK with nothing chosen, or with an answer the question does not offer, does nothing.
    interview.ok(0);
    interview.ok(4);
    QCOMPARE(interview.questionNumber(), 2);
    QCOMPARE(change.answersAfter(), std::nullopt);

    interview.ok(3);
    QVERIFY(interview.isFinished());
    QCOMPARE(change.answersAfter(), std::optional(Answers{2, 3}));
}

void TestAnswerChange::messageNamesTheQuestionsWithoutAnswer()
{
    // Question 2 no longer offers answer 3, question 3 is new, and one answer is left over when
    // the type lost a question: all in one message.
    {
        AnswerChange change(typeRows({3, 2, 3}), {1, 3});
        QCOMPARE(unansweredQuestionsMessage(u"Fees"_s, change),
                 u"The contract type \"Fees\" has changed since these answers were given.\n"
                 "These questions are asked with no answer chosen:\n"
                 "    Question 2: Question 2 (its answer is no longer offered)\n"
                 "    Question 3: Question 3 (new)"_s);
    }
    {
        AnswerChange change(typeRows({3, 3}), {1, 2, 3, 1});
        QCOMPARE(unansweredQuestionsMessage(u"Fees"_s, change),
                 u"The contract type \"Fees\" has changed since these answers were given.\n"
                 "The answers to 2 questions the type no longer has are left out."_s);
    }
    // A question text holding a percent sign or a placeholder is shown as written.
    {
        QList<ContractTypeRow> rows = typeRows({2});
        rows[1].fquests = u"Discount %1 for <<F2>>?"_s;
        AnswerChange change(rows, {});
        QVERIFY(unansweredQuestionsMessage(u"Fees"_s, change)
                    .endsWith(u"    Question 1: Discount %1 for <<F2>>? (new)"_s));
    }
    // Nothing to say when the answers fit the type.
    AnswerChange fitting(typeRows({3, 3}), {1, 2});
    QVERIFY(unansweredQuestionsMessage(u"Fees"_s, fitting).isEmpty());
}

void TestAnswerChange::aNewInterviewOpensOnAnswerOne()
{
    // Without answers to choose, as the record loop asks, each question opens on answer 1.
    GenerationState state;
    state.typeRows = typeRows({3, 3});
    state.questionOnShow = 0;
    state.answerPosition = GenerationState::beforeFirstQuestion;
    Interview interview(state);
    QCOMPARE(interview.answerToChoose(), std::nullopt);
    interview.start(*m_store);
    QCOMPARE(interview.answerToChoose(), std::optional(1));
    interview.ok(2);
    QCOMPARE(interview.answerToChoose(), std::optional(1));
    interview.ok(3);
    QVERIFY(interview.isFinished());
    QCOMPARE(interview.answerToChoose(), std::nullopt);
    QCOMPARE(state.chosenAnswers(), (Answers{2, 3}));
}

QTEST_MAIN(TestAnswerChange)
#include "tst_answerchange.moc"
