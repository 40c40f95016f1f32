#pragma once

#include "generation/Interview.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <optional>

class AppContext;
class GenerationState;
class QLabel;
class QPushButton;
class QRadioButton;

// What the question dialog tells the window that runs the record loop.
class InterviewOwner {
public:
    virtual ~InterviewOwner() = default;
    // The dialog closed before its questions were finished: no contract for this pass, and no
    // further pass.
    virtual void interviewCancelled() = 0;
};

// The question dialog: one pass of the interview (see Interview), shown one screen at a time.
// It records the chosen answers in the contract window's generation state.
//
// exec() starts the interview from the state as the record loop prepared it and returns Accepted
// when every question was answered, at once without showing anything when the type has no
// question. Closing it in any other way calls interviewCancelled() on its owner and returns
// Rejected.
class QuestionDialog : public QDialog {
    Q_OBJECT

public:
    explicit QuestionDialog(AppContext& context, QWidget* parent = nullptr);
    ~QuestionDialog() override;

    // The record loop that runs the pass (may be null) and the state of its contract window.
    void setOwner(InterviewOwner* owner, GenerationState& state);
    // Walks answers given before again: each question opens with its entry of `answers` chosen,
    // or with none (see Interview::setAnswersToChoose()).
    void setAnswersToChoose(QList<std::optional<int>> answers);
    // A window that is minimized and restored together with this dialog (the main window).
    void setFollowingWindow(QWidget* window) { m_followingWindow = window; }

    int exec() override;
    void done(int result) override;

    bool isFinished() const { return m_interview && m_interview->isFinished(); }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void showScreen();
    void fitHeight();
    void confirm();
    void clearChoice();
    void followWindowState();
    // The answer whose option is selected, from 1; 0 when none is.
    int selectedAnswer() const;

    AppContext& m_context;
    InterviewOwner* m_owner = nullptr;
    std::optional<Interview> m_interview;
    std::optional<QList<std::optional<int>>> m_answersToChoose;
    QPointer<QWidget> m_followingWindow;

    QLabel* m_questionLabel = nullptr;
    QList<QRadioButton*> m_answerOptions;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    int m_minimumHeight = 0;
};
