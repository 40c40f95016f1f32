#pragma once

#include "authoring/QuestionStore.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

class Store;
class UiServices;

// What the question editor window does, without the window: the contract types, the question list
// of the chosen type, the question in the boxes, the pending addition or change, and every message
// and question the user is shown on the way (through UiServices). The window turns its events
// into calls here and shows the result; tests drive it the same way without any window.
//
// Every change goes to the store at once, in one transaction; what the editor lists afterwards is
// read back from the store, so it never shows a question the store does not hold.
class QuestionEditor {
public:
    enum class State {
        Browsing,    // a type with questions; the selected question (if any) in the open boxes
        EmptyType,   // a type without questions; only Add Question, the type box and EXIT
        Adding,      // a new question in the boxes, not saved yet
        Changed,     // the question in the boxes edited and not saved yet
        Unavailable, // no contract type, or one whose questions cannot be read: only EXIT
                     // (and the type box, when there are types)
    };

    enum class SaveOutcome {
        Saved,   // written; the editor is browsing again
        Refused, // a check refused it and said why; nothing written, the edits stay
        Failed,  // the store refused the write and the message said why; the edits stay
    };

    QuestionEditor(Store& store, UiServices& ui);

    // Lists the contract types and chooses the first, which lists its questions and loads the
    // first one.
    void open();

    // ---- What the window shows --------------------------------------------------------------
    State state() const { return m_state; }
    const QStringList& contractTypes() const { return m_contractTypes; }
    int contractTypeIndex() const { return m_typeIndex; }
    QString contractType() const;
    QStringList questionTexts() const;
    const QList<QuestionEntry>& questions() const { return m_questions; }
    // The list's selection; -1 while none (also while a question is being added).
    int selectedQuestion() const { return m_selected; }
    // The list position of the question last loaded; it is selected again whenever the list is
    // filled. -1 when none.
    int lastLoadedPosition() const { return m_lastLoaded; }
    // The texts in the boxes and the answer texts that go with them.
    const QuestionRecord& record() const { return m_record; }
    // Whether the question box and the caption boxes take input.
    bool boxesOpen() const { return m_boxesOpen; }
    // Whether answer n (1..7) has its answer-text button enabled.
    bool answerTextEnabled(int answer) const;
    // The most characters caption box n (1..7) takes: 150, or the length of a longer caption that
    // an older store holds, so that it is shown whole (the save then asks for it to be shortened).
    int captionLimit(int answer) const;

    bool typeChoiceEnabled() const;
    bool listEnabled() const;
    bool addEnabled() const;
    bool saveEnabled() const { return m_saveEnabled; }
    bool deleteEnabled() const;
    // True while an addition or a change is pending: the exit button then reads "Cancel".
    bool hasPendingEdit() const { return m_state == State::Adding || m_state == State::Changed; }
    QString exitCaption() const;
    // Where a question being added will stand (its Forder).
    int insertPosition() const { return m_insertPosition; }

    // ---- Events -------------------------------------------------------------------------------
    void chooseContractType(int index);
    // Loads the question at list position `position`; -1 (no selection) does nothing.
    void selectQuestion(int position);
    void setQuestionText(const QString& text);
    // Caption of answer n (1..7) as typed; its answer-text button follows whether it holds more
    // than spaces.
    void setCaption(int answer, const QString& text);
    // The caption box lost the focus: its caption loses leading and trailing spaces.
    void finishCaption(int answer);
    // An answer text taken back from the answer text editor; an unchanged text changes nothing.
    void updateText(int answer, const QString& text);

    // Add Question: asks where the question goes when one is selected, then opens empty boxes.
    void addQuestion();
    SaveOutcome save();
    // Delete Question: asks first, then deletes the selected question.
    void deleteQuestion();
    // EXIT / Cancel: true when the window is to close; otherwise the pending edit was dropped.
    bool exitOrCancel();
    // The window is asked to close: with an edit pending the user chooses to save it, drop it or
    // stay. True when the window may close.
    bool confirmClose();

private:
    // Lists the questions of the chosen type and loads the one at lastLoadedPosition(), or the
    // one at Forder `forderToSelect` when that is not 0.
    void fillQuestionList(int forderToSelect = 0, bool listAgainWhenGone = true);
    void loadQuestionAt(int position, bool listAgainWhenGone);
    void clearBoxes();
    void markChanged();
    void cancelEdit();
    void backToBrowsing();

    Store& m_store;
    UiServices& m_ui;

    State m_state = State::Unavailable;
    QStringList m_contractTypes;
    int m_typeIndex = -1;
    QList<QuestionEntry> m_questions;
    int m_selected = -1;
    int m_lastLoaded = 0;
    int m_insertPosition = 1;

    QuestionRecord m_record;
    std::array<bool, maxAnswers> m_answerTextEnabled{};
    std::array<int, maxAnswers> m_captionLimits{};
    bool m_boxesOpen = false;
    bool m_saveEnabled = false;
    // Set while the editor fills or empties its own boxes, which is no edit of the user's.
    bool m_loading = false;
};
