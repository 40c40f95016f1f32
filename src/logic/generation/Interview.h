#pragma once

#include "store/StoreRows.h"

#include <QList>
#include <QString>

#include <optional>
#include <span>

class GenerationState;
class Store;

// The walk of the question dialog over the rows of a contract type, without the window: which
// screen is on show, and what OK records. It works on the generation state of the contract window:
// it walks the question rows of state.typeRows with state.questionOnShow and fills the response
// list at state.answerPosition.
//
// The screens of one pass, in order: the identification screen (separate mode only), question 1,
// 2, ..., then Finished, or Cancelled when the dialog closes before the end.
class Interview {
public:
    enum class Screen {
        Identification, // names the record whose questions follow
        Question,       // a question row is on show
        Finished,       // every question is answered; the contract follows
        Cancelled,      // closed before the end, or a question row without text or first answer
    };

    explicit Interview(GenerationState& state);

    // Loading the dialog, with questionOnShow on the first question and answerPosition
    // beforeIdentification (separate mode) or beforeFirstQuestion. Before the identification and
    // with an office profile in `store`, opens on the identification screen for the first record
    // of the state's record file; otherwise on the first question, or Finished when the type has
    // no question row.
    void start(Store& store);

    Screen screen() const { return m_screen; }
    bool isFinished() const { return m_screen == Screen::Finished; }

    // The number the dialog's caption shows: the questions shown so far, 0 before the first.
    int questionNumber() const { return m_questionNumber; }
    // The identification message, or the text of the question on show.
    QString text() const { return m_text; }
    // The caption of answer `number` (1 to 7) of the question on show; nullopt for an answer the
    // row does not offer, and for every answer of the identification screen.
    NullableText answer(int number) const;

    // The answers to choose as the questions open, by question from 0, when answers given before
    // are walked again: nullopt (or no entry) for a question that opens with no answer chosen.
    // Without such a list every question opens with answer 1 chosen.
    void setAnswersToChoose(QList<std::optional<int>> answers);
    // The answer chosen when the question on show opens, one it offers; nullopt for none, and on
    // the other screens.
    std::optional<int> answerToChoose() const;

    // OK with answer `selected` (1 to 7) chosen. On a question it is stored at answerPosition in
    // the response list and the next question follows; an answer the question does not offer is
    // refused (nothing changes). On the identification screen nothing is stored.
    void ok(int selected);
    // The dialog closes before the questions are finished.
    void cancel();

private:
    std::span<const ContractTypeRow> questions() const;
    bool atEnd() const;
    const ContractTypeRow& questionOnShow() const;
    void showQuestion();

    GenerationState& m_state;
    std::optional<QList<std::optional<int>>> m_answersToChoose;
    Screen m_screen = Screen::Cancelled;
    int m_questionNumber = 0;
    QString m_text;
};

// The text of the identification screen for a record named `identification`.
QString identificationMessage(const QString& identification);
