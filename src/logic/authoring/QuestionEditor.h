#pragma once

#include "authoring/OutsideChange.h"
#include "authoring/QuestionStore.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class Store;

// What the question editor must ask before some of its events; the window asks it and calls back
// with the answer.
// Add Question with a question selected: Yes adds at the beginning, No after the selected one.
inline const QString addWhereQuestion = QStringLiteral(
    "Do you wish to add the question at the beginning of the list?\r"
    "(Otherwise the question will be inserted after the currently selected question.)");
// Delete Question: Yes deletes; No is the default.
inline const QString deleteQuestionText = QStringLiteral("Do you want to delete this question?");
inline const QString deleteQuestionTitle = QStringLiteral("Delete Warning!");
// Closing with an edit pending: Yes saves, No drops the edit, Cancel stays.
inline const QString saveBeforeClosingText =
    QStringLiteral("The current question has been changed.  Do you wish to save the changes?");
inline const QString saveBeforeClosingTitle = QStringLiteral("Save Changes?");

// What the question editor window does, without the window: the contract types, the question list
// of the chosen type, the question in the boxes and the pending addition or change. It shows
// nothing and asks nothing: its events return the messages the user is to be shown, in order, and
// what it must ask first it names (asksWhereToAdd(), checkDelete(), hasPendingEdit()), so that the
// window asks and calls back with the answer. Tests drive it the same way without any window.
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

    // A message for the user: its text, and whether it warns of a failure (shown with the
    // exclamation icon) rather than explains a refusal. When the store refused, `text` says what
    // could not be done and `failure` why; the window words the failure.
    struct Notice {
        QString text;
        bool warning = false;
        std::optional<Failure> failure = std::nullopt;

        friend bool operator==(const Notice&, const Notice&) = default;
    };
    // The messages of one event, in the order in which they are to be shown; mostly none.
    using Notices = QList<Notice>;

    enum class SaveOutcome {
        Saved,   // written; the editor is browsing again
        Refused, // a check refused it and a notice says why; nothing written, the edits stay
        Failed,  // the store refused the write and a notice says why; the edits stay
        // Another workstation changed the question (or moved the one a new question was to
        // follow) since it was read: nothing written, the edits stay. The window says so and asks
        // whether to reload() or keep editing.
        ChangedElsewhere,
    };
    struct SaveResult {
        SaveOutcome outcome = SaveOutcome::Refused;
        Notices notices;
    };

    // Where Add Question puts the new question when one is selected.
    enum class AddPlace { Beginning, AfterSelected };

    // What Delete Question does first.
    enum class DeleteCheck {
        Unavailable, // nothing to delete: the button is off
        NoSelection, // tell the user noSelectionNotice() and stop
        Confirm,     // ask deleteQuestionText, and on Yes call deleteQuestion()
    };

    // What the user answered when asked saveBeforeClosingText.
    enum class PendingEditAnswer { Save, Drop, Stay };

    // Whether the window is to close after EXIT / Cancel or a close request, and what to show.
    struct CloseResult {
        bool closes = false;
        Notices notices;
        // The save asked for found the question changed at another workstation (as
        // SaveOutcome::ChangedElsewhere); the window stays open.
        bool changedElsewhere = false;
    };

    explicit QuestionEditor(Store& store);

    // Lists the contract types and chooses the first, which lists its questions and loads the
    // first one.
    Notices open();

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
    bool saveEnabled() const { return m_saveEnabled && m_deletedType.isEmpty(); }
    bool deleteEnabled() const;
    // True while an addition or a change is pending: the exit button then reads "Cancel".
    bool hasPendingEdit() const { return m_state == State::Adding || m_state == State::Changed; }
    QString exitCaption() const;
    // Where a question being added will stand (its Forder).
    int insertPosition() const { return m_insertPosition; }

    // ---- Events -------------------------------------------------------------------------------
    Notices chooseContractType(int index);
    // Loads the question at list position `position`; -1 (no selection) does nothing.
    Notices selectQuestion(int position);
    void setQuestionText(const QString& text);
    // Caption of answer n (1..7) as typed; its answer-text button follows whether it holds more
    // than spaces.
    void setCaption(int answer, const QString& text);
    // The caption box lost the focus: its caption loses leading and trailing spaces.
    void finishCaption(int answer);
    // An answer text taken back from the answer text editor; an unchanged text changes nothing.
    void updateText(int answer, const QString& text);

    // Whether Add Question first asks addWhereQuestion (a question is selected).
    bool asksWhereToAdd() const;
    // Add Question: opens empty boxes for a question that will stand at `place`; without a
    // selection it stands at the beginning whatever `place` says.
    void addQuestion(AddPlace place = AddPlace::Beginning);
    SaveResult save();
    // After SaveOutcome::ChangedElsewhere, when the user chose to reload: drops the pending edit
    // and lists the questions as the store holds them now, the same question selected.
    Notices reload();
    // Another workstation changed the contract types, or the rows of `type` (empty: any type
    // may have changed). Lists the types afresh, the one on show staying chosen, and compares the
    // questions on show and the question in the boxes with what the store holds now. Without a
    // pending edit, changed questions are shown as the store holds them now; a pending edit stays
    // on show, and its save finds the change (SaveOutcome::ChangedElsewhere). A type on show that
    // is gone is Deleted: nothing is saved any more (saveEnabled() stays false), the pending edit
    // stays on show to be copied, and Cancel or another type leaves it. changeNote() says what
    // happened, until other questions are listed.
    OutsideChange followStoreChange(const QString& type);
    // What a change at another workstation did to the type on show, for the window to show beside
    // the questions; empty when nothing did.
    const QString& changeNote() const { return m_changeNote; }

    DeleteCheck checkDelete() const;
    static Notice noSelectionNotice();
    // Deletes the selected question; the user has confirmed it.
    Notices deleteQuestion();
    // EXIT / Cancel: closes when no edit is pending; otherwise drops the pending edit.
    CloseResult exitOrCancel();
    // The window is asked to close. With an edit pending (hasPendingEdit()), the window has asked
    // saveBeforeClosingText first: Save saves it (a save that a check refused still closes, one
    // the store refused does not), Drop drops it, Stay keeps it on show.
    CloseResult close(PendingEditAnswer answer);

private:
    // Lists the questions of the chosen type and loads the one at lastLoadedPosition(), or the
    // one at Forder `forderToSelect` when that is not 0.
    Notices fillQuestionList(int forderToSelect = 0, bool listAgainWhenGone = true);
    Notices loadQuestionAt(int position, bool listAgainWhenGone);
    void clearBoxes();
    void markChanged();
    Notices cancelEdit();
    void backToBrowsing();
    // Whether the store holds the questions on show, or the question loaded into the boxes,
    // otherwise than they were read.
    bool storeDiffersFromRead();

    Store& m_store;

    State m_state = State::Unavailable;
    QStringList m_contractTypes;
    int m_typeIndex = -1;
    QList<QuestionEntry> m_questions;
    int m_selected = -1;
    int m_lastLoaded = 0;
    int m_insertPosition = 1;

    QuestionRecord m_record;
    // The question as it was loaded into the boxes, which a change expects the store to hold.
    QuestionRecord m_loadedRecord;
    // The question a new one is to follow, as listed; none when it goes to the beginning.
    std::optional<QuestionEntry> m_insertAfter;
    std::array<bool, maxAnswers> m_answerTextEnabled{};
    std::array<int, maxAnswers> m_captionLimits{};
    bool m_boxesOpen = false;
    bool m_saveEnabled = false;
    // Set while the editor fills or empties its own boxes, which is no edit of the user's.
    bool m_loading = false;
    // The type on show when another workstation deleted it; empty otherwise.
    QString m_deletedType;
    QString m_changeNote;
};
