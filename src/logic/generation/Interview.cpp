/*
 * Walks the question rows of a contract type as a small state machine, with the position held in
 * the shared GenerationState and the screen, caption number and text held here. start() picks the
 * opening screen, and each accepted ok() then moves to the next question or to Finished.
 * showQuestion() is the one place a question opens, and it ends the walk as cancelled when the row
 * is unusable.
 */
#include "generation/Interview.h"

#include "generation/ExportFile.h"
#include "generation/GenerationState.h"
#include "store/Store.h"
#include "store/UserInfo.h"

using namespace Qt::StringLiterals;

namespace {

bool isMissing(const NullableText& value)
{
    // The store keeps no empty text; an empty value read from elsewhere counts as Null.
    return !value || value->isEmpty();
}

} // namespace

QString identificationMessage(const QString& identification)
{
    return u"Beginning questions for record identified as: "_s + identification;
}

Interview::Interview(GenerationState& state) : m_state(state) {}

std::span<const ContractTypeRow> Interview::questions() const
{
    return questionRows(m_state.typeRows);
}

bool Interview::atEnd() const
{
    return m_state.questionOnShow < 0 || std::size_t(m_state.questionOnShow) >= questions().size();
}

// Does no range check, so callers rule out atEnd() first.
const ContractTypeRow& Interview::questionOnShow() const
{
    return questions()[std::size_t(m_state.questionOnShow)];
}

void Interview::start(Store& store)
{
    m_questionNumber = 0;
    m_text.clear();

    if (m_state.answerPosition == GenerationState::beforeIdentification) {
        if (const std::optional<QString> identifier = recordIdentifierTemplate(store)) {
            const QStringList& lines = m_state.recordLines();
            const QString firstLine = lines.isEmpty() ? QString() : lines.constFirst();
            m_text = identificationMessage(identifyRecord(firstLine, *identifier));
            m_screen = Screen::Identification;
            ++m_state.answerPosition;
            return;
        }
        // Without an identifier template the identification step is still passed, so the step in
        // showQuestion() starts from the same position in both modes.
        ++m_state.answerPosition;
    }

    if (atEnd())
        m_screen = Screen::Finished;
    else
        showQuestion();
}

void Interview::showQuestion()
{
    ++m_questionNumber;
    // Moves before the answer is known, so ok() stores into this question's place; after the last
    // answer the position stays on it.
    ++m_state.answerPosition;
    m_screen = Screen::Question;
    const ContractTypeRow& row = questionOnShow();
    if (isMissing(row.fquests) || isMissing(row.fansw[0])) {
        cancel();
        return;
    }
    m_text = *row.fquests;
}

NullableText Interview::answer(int number) const
{
    if (m_screen != Screen::Question || number < 1 || number > maxAnswers || atEnd())
        return std::nullopt;
    // Answers count from 1 and the array from 0: answer 3 is fansw[2].
    const NullableText& caption = questionOnShow().fansw[number - 1];
    return isMissing(caption) ? std::nullopt : caption;
}

void Interview::setAnswersToChoose(QList<std::optional<int>> answers)
{
    m_answersToChoose = std::move(answers);
}

std::optional<int> Interview::answerToChoose() const
{
    if (m_screen != Screen::Question || atEnd())
        return std::nullopt;
    if (!m_answersToChoose)
        return 1;
    const qsizetype question = m_state.questionOnShow;
    // value() gives nullopt past the end of the list, so with the list {2} question 0 opens with
    // answer 2, if offered, and question 1 with none.
    const std::optional<int> chosen = m_answersToChoose->value(question);
    if (!chosen || !answer(*chosen))
        return std::nullopt;
    return chosen;
}

void Interview::ok(int selected)
{
    if (m_screen == Screen::Question) {
        if (!answer(selected))
            return;
        // The check above keeps `selected` within 1 to maxAnswers.
        m_state.setAnswer(qint16(selected));
        ++m_state.questionOnShow;
    } else if (m_screen != Screen::Identification) {
        return;
    }
    if (atEnd())
        m_screen = Screen::Finished;
    else
        showQuestion();
}

void Interview::cancel()
{
    // A finished walk stays finished when the dialog closes afterwards.
    if (m_screen != Screen::Finished)
        m_screen = Screen::Cancelled;
}
