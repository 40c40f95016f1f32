/*
 * Matches the answers a contract already has against its type's present questions, and holds a
 * separate state in which they are asked again. The constructor settles, for each question
 * position, which answer it opens with or why it has none; the user messages are built from that
 * result. The walk collects its answers in m_walk, and answersAfter() releases them once their
 * number equals the question count.
 */
#include "generation/AnswerChange.h"

using namespace Qt::StringLiterals;

namespace {

// Whether `row` offers answer `answer` (1 to 7): the store keeps no empty caption, and an empty
// one read from elsewhere counts as none, as it does in the question dialog.
bool offersAnswer(const ContractTypeRow& row, int answer)
{
    // Has to come before the indexing: answer 1 reads fansw[0], while 0 would wrap to a huge
    // index.
    if (answer < 1 || answer > maxAnswers)
        return false;
    const NullableText& caption = row.fansw[std::size_t(answer - 1)];
    return caption && !caption->isEmpty();
}

} // namespace

AnswerChange::AnswerChange(QList<ContractTypeRow> typeRows, QList<Answer> answersInUse)
    : m_answersInUse(std::move(answersInUse))
{
    m_walk.typeRows = std::move(typeRows);
    m_walk.questionOnShow = 0;
    m_walk.answerPosition = GenerationState::beforeFirstQuestion;

    // The span refers to the rows inside m_walk, so they are moved there first.
    const std::span<const ContractTypeRow> questions = questionRows(m_walk.typeRows);
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const qsizetype position = qsizetype(i);
        const ContractTypeRow& row = questions[i];
        // Tested before at(), which needs a valid index. With three questions and answers {2, 5},
        // position 2 is New. Each branch appends one entry to m_answersToChoose, which keeps its
        // indexes equal to question positions.
        if (position >= m_answersInUse.size()) {
            m_answersToChoose << std::nullopt;
            m_unanswered << UnansweredQuestion{position, textOrEmpty(row.fquests), Reason::New};
        } else if (const int answer = m_answersInUse.at(position); !offersAnswer(row, answer)) {
            m_answersToChoose << std::nullopt;
            m_unanswered << UnansweredQuestion{position, textOrEmpty(row.fquests), Reason::Changed};
        } else {
            m_answersToChoose << answer;
        }
    }
}

qsizetype AnswerChange::questionCount() const
{
    return m_answersToChoose.size();
}

qsizetype AnswerChange::droppedAnswers() const
{
    // Five answers for three questions give 2; two answers for three give -1, raised to 0.
    return qMax<qsizetype>(0, m_answersInUse.size() - questionCount());
}

std::optional<QList<Answer>> AnswerChange::answersAfter() const
{
    if (m_walk.chosenAnswers().size() != questionCount())
        return std::nullopt;
    return m_walk.chosenAnswers();
}

QString changeAnswersTitle()
{
    return u"Change Answers"_s;
}

QString unansweredQuestionsMessage(const QString& type, const AnswerChange& change)
{
    const QList<AnswerChange::UnansweredQuestion>& unanswered = change.unansweredQuestions();
    const qsizetype dropped = change.droppedAnswers();
    if (unanswered.isEmpty() && dropped == 0)
        return {};

    QStringList lines{
        u"The contract type \"%1\" has changed since these answers were given."_s.arg(type)};
    if (!unanswered.isEmpty()) {
        lines << (unanswered.size() == 1 ? u"This question is asked with no answer chosen:"_s
                                         : u"These questions are asked with no answer chosen:"_s);
        for (const AnswerChange::UnansweredQuestion& question : unanswered) {
            const QString why = question.reason == AnswerChange::Reason::New
                                    ? u"new"_s
                                    : u"its answer is no longer offered"_s;
            // A single arg() call fills all three markers in one pass, so a "%3" typed in the
            // question's text stays as it is; chained calls would replace it.
            lines << u"    Question %1: %2 (%3)"_s.arg(QString::number(question.position + 1),
                                                       question.text, why);
        }
    }
    if (dropped == 1)
        lines << u"The answer to a question the type no longer has is left out."_s;
    else if (dropped > 1)
        lines << u"The answers to %1 questions the type no longer has are left out."_s.arg(dropped);
    return lines.join(u'\n');
}

QString noQuestionsToChangeMessage(const QString& type)
{
    return u"The contract type \"%1\" has no questions, so there are no answers to change."_s.arg(
        type);
}
