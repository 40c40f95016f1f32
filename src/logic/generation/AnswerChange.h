#pragma once

#include "generation/GenerationState.h"
#include "store/StoreRows.h"

#include <QList>
#include <QString>

#include <optional>

// A change of the answers of a contract that is already laid out, so that a wrong answer is put
// right without starting the contract over.
//
// From the answers in use and the contract type's rows as they stand now it tells which questions
// are asked (all of them, in order) and the answer each one opens with: the answer in use, so that
// Enter keeps it, or none for a question that has no usable answer. A question has none when it
// was added after the answers were given (no answer at its position) or when it no longer offers
// the answer given (its caption is gone). A saved contract keeps answer numbers only, so a
// question whose wording changed while it still offers the answer given keeps that answer.
//
// The walk is an Interview over a state of its own (walk()): the contract's state is not touched
// while the questions are asked, so a walk cancelled anywhere leaves the contract as it was.
// answersAfter() gives the new answer list once every question is answered.
class AnswerChange {
public:
    // Why a question opens with no answer chosen.
    enum class Reason {
        New,     // no answer was given for it
        Changed, // the answer given is one the question no longer offers
    };
    struct UnansweredQuestion {
        qsizetype position = 0; // from 0, the question's place in the answer list
        QString text;           // the question as the user is asked it
        Reason reason = Reason::New;

        friend bool operator==(const UnansweredQuestion&, const UnansweredQuestion&) = default;
    };

    // `typeRows`: the contract type's rows in Forder order, opening row first.
    AnswerChange(QList<ContractTypeRow> typeRows, QList<Answer> answersInUse);
    AnswerChange(const AnswerChange&) = delete;
    AnswerChange& operator=(const AnswerChange&) = delete;

    qsizetype questionCount() const;
    const QList<Answer>& answersInUse() const { return m_answersInUse; }

    // The answer each question opens with, by position: the answer in use, or nullopt for a
    // question in unansweredQuestions().
    const QList<std::optional<int>>& answersToChoose() const { return m_answersToChoose; }
    // The questions that open with no answer chosen, in order.
    const QList<UnansweredQuestion>& unansweredQuestions() const { return m_unanswered; }
    // Answers in use beyond the type's last question; the answer list after a change leaves
    // them out.
    qsizetype droppedAnswers() const;

    // The state the question dialog walks: the type's rows, the first question on show, the
    // answer position before the first question, and an answer list of its own.
    GenerationState& walk() { return m_walk; }

    // The answer list after the walk, one answer per question; nullopt while (or because) the
    // walk did not answer every question. A type without questions gives an empty list.
    std::optional<QList<Answer>> answersAfter() const;

private:
    QList<Answer> m_answersInUse;
    QList<std::optional<int>> m_answersToChoose;
    QList<UnansweredQuestion> m_unanswered;
    GenerationState m_walk;
};

// The title of the boxes that belong to a change of answers.
QString changeAnswersTitle();

// What the user is told before the walk when some questions open with no answer chosen: which
// questions they are and why, and how many answers are left out. Empty when every question has
// its answer and none is left out.
QString unansweredQuestionsMessage(const QString& type, const AnswerChange& change);

// What the user is told when the contract type has no question to answer.
QString noQuestionsToChangeMessage(const QString& type);
