/*
 * Keeps the editing state for the questions of one contract type and carries edits to the store.
 * Filling the list sets the state and loads one question into m_record, with an untouched copy in
 * m_loadedRecord; the setters then change m_record and mark the edit. Saving, deleting and
 * cancelling end in backToBrowsing() and normally a fresh fillQuestionList(), which selects by
 * m_lastLoaded, so that position has to be set beforehand. Changes from other workstations come in
 * through followStoreChange(), which leaves a pending edit in place.
 */
#include "authoring/QuestionEditor.h"

#include "store/StoreFile.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString blankQuestionText = u"The question box cannot be left blank."_s;
const QString noAnswerText = u"Each question must have at least one answer."_s;
const QString duplicateText = u"The question you are trying to save already exists."_s;
const QString notSavedNowText =
    u"This record cannot be saved at this time.\rPlease try again at a later time."_s;
const QString accessErrorText = u"Error Accessing Question. Please try again."_s;
const QString noSelectionText = u"There is no Question selected."_s;

QString corruptedText(const QString& type)
{
    return u"Error: the "_s + type + u"contract is corrupted."_s;
}

QuestionEditor::Notice unreadableNotice(const QString& type, const Failure& failure)
{
    return {u"The questions of the contract type %1 could not be read."_s.arg(type), true, failure};
}

QuestionEditor::Notice typesUnreadableNotice(const Failure& failure)
{
    return {u"The contract types could not be read."_s, true, failure};
}

// The two wordings follow what followStoreChange() does: with an edit pending the old list stays
// on show, otherwise it has just been read again.
QString changedElsewhereNote(const QString& type, bool editPending)
{
    if (editPending)
        return u"The contract type \"%1\" was changed at another workstation while you were "
               "editing. Saving will offer to reload it."_s.arg(type);
    return u"The contract type \"%1\" was changed at another workstation; its questions are "
           "shown as they are now."_s.arg(type);
}

QString deletedNote(const QString& type)
{
    return u"The contract type \"%1\" was deleted at another workstation. Nothing can be saved "
           "to it any more; choose another type."_s.arg(type);
}

QuestionEditor::Notice saveFailedNotice(const Failure& failure)
{
    return {u"The question could not be saved; nothing was changed."_s, true, failure};
}

QuestionEditor::Notice deleteFailedNotice(const Failure& failure)
{
    return {u"The question could not be deleted; nothing was changed."_s, true, failure};
}

QString captionTooLongText(int answer, qsizetype length)
{
    return u"Answer %1 has a caption of %2 characters, but a caption holds at most %3. Please "
           "shorten it."_s.arg(answer)
               .arg(length)
               .arg(maxCaptionLength);
}

// The text without leading and trailing spaces; other white space stays.
QString trimSpaces(const QString& text)
{
    // The kept part runs from first up to, but not including, end: " ab " gives 1 and 3, so two
    // characters from position 1. A text of nothing but spaces ends with first equal to end and
    // comes back empty.
    qsizetype first = 0;
    qsizetype end = text.size();
    while (first < end && text.at(first) == u' ')
        ++first;
    while (end > first && text.at(end - 1) == u' ')
        --end;
    return text.mid(first, end - first);
}

bool validAnswer(int answer)
{
    return answer >= 1 && answer <= maxAnswers;
}

// Answers count from 1, the arrays from 0. Callers make sure of the range first, because answer 0
// would wrap round to a huge index.
std::size_t answerIndex(int answer)
{
    return std::size_t(answer - 1);
}

// Sets a flag for as long as it lives.
class FlagGuard {
public:
    explicit FlagGuard(bool& flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    // Puts back the value found at the start rather than false, so an inner guard on the same flag
    // would not end an outer one early.
    ~FlagGuard() { m_flag = m_was; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& m_flag;
    bool m_was;
};

} // namespace

QuestionEditor::QuestionEditor(Store& store) : m_store(store)
{
    m_captionLimits.fill(maxCaptionLength);
}

QuestionEditor::Notices QuestionEditor::open()
{
    Notices notices;
    const Result<QStringList> types = listContractTypes(m_store);
    if (!types)
        notices.append(typesUnreadableNotice(types.failure()));
    // A failed reading counts as an empty list, so the editor becomes Unavailable and the notice
    // says why.
    m_contractTypes = types.valueOr(QStringList());
    m_lastLoaded = 0;
    if (m_contractTypes.isEmpty()) {
        m_typeIndex = -1;
        m_state = State::Unavailable;
        return notices;
    }
    return notices + chooseContractType(0);
}

QString QuestionEditor::contractType() const
{
    return m_typeIndex >= 0 ? m_contractTypes.at(m_typeIndex) : QString();
}

QStringList QuestionEditor::questionTexts() const
{
    QStringList texts;
    for (const QuestionEntry& entry : m_questions)
        texts << entry.text;
    return texts;
}

bool QuestionEditor::answerTextEnabled(int answer) const
{
    return validAnswer(answer) && m_answerTextEnabled[answerIndex(answer)];
}

int QuestionEditor::captionLimit(int answer) const
{
    return validAnswer(answer) ? m_captionLimits[answerIndex(answer)] : maxCaptionLength;
}

// The type is locked while an edit is pending, since changing it empties the boxes.
bool QuestionEditor::typeChoiceEnabled() const
{
    return !hasPendingEdit() && !m_contractTypes.isEmpty();
}

bool QuestionEditor::listEnabled() const
{
    return m_state == State::Browsing;
}

// An empty type can take its first question, though it has nothing to list or delete.
bool QuestionEditor::addEnabled() const
{
    return m_state == State::Browsing || m_state == State::EmptyType;
}

bool QuestionEditor::deleteEnabled() const
{
    return m_state == State::Browsing;
}

QString QuestionEditor::exitCaption() const
{
    return hasPendingEdit() ? u"Cancel"_s : u"EXIT"_s;
}

// m_lastLoaded is not reset here, so the new type opens at the same place in its list: coming from
// position 4 to a type with three questions selects position 2, the last.
QuestionEditor::Notices QuestionEditor::chooseContractType(int index)
{
    if (hasPendingEdit() || index < 0 || index >= m_contractTypes.size())
        return {};
    m_typeIndex = index;
    m_deletedType.clear();
    // fillQuestionList() does not empty the boxes itself. Without this, a type that cannot be read
    // or has no questions would leave the previous type's question on show.
    backToBrowsing();
    return fillQuestionList();
}

// Reads the type's questions afresh, sets the state from what came and loads one of them. A
// forderToSelect other than 0 picks the question with that forder; with 0, or when no question has
// it, the position in m_lastLoaded decides.
QuestionEditor::Notices QuestionEditor::fillQuestionList(int forderToSelect, bool listAgainWhenGone)
{
    m_questions.clear();
    m_selected = -1;
    m_changeNote.clear();
    const QString type = contractType();
    const Result<QuestionList> list = listQuestions(m_store, type);
    if (!list) {
        m_state = State::Unavailable;
        return {unreadableNotice(type, list.failure())};
    }
    // No rows at all means a damaged type that cannot be edited; rows without questions make an
    // EmptyType, to which questions can be added.
    if (!list->hasRows) {
        m_state = State::Unavailable;
        return {{corruptedText(type)}};
    }
    m_questions = list->questions;
    if (m_questions.isEmpty()) {
        m_state = State::EmptyType;
        // -1 stands for no position: the next filling loads nothing unless forderToSelect finds a
        // question.
        m_lastLoaded = -1;
        return {};
    }
    m_state = State::Browsing;
    if (forderToSelect != 0) {
        const auto found = std::find_if(m_questions.cbegin(), m_questions.cend(),
                                        [forderToSelect](const QuestionEntry& entry) {
                                            return entry.forder == forderToSelect;
                                        });
        if (found != m_questions.cend())
            m_lastLoaded = int(found - m_questions.cbegin());
    }
    // A position beyond the end of a shorter list selects the last question.
    if (m_lastLoaded >= m_questions.size())
        m_lastLoaded = int(m_questions.size()) - 1;
    if (m_lastLoaded >= 0)
        return loadQuestionAt(m_lastLoaded, listAgainWhenGone);
    return {};
}

// Needs the Browsing state, so a pending edit cannot be lost by choosing another question.
QuestionEditor::Notices QuestionEditor::selectQuestion(int position)
{
    if (m_state != State::Browsing || position < 0 || position >= m_questions.size())
        return {};
    return loadQuestionAt(position, true);
}

QuestionEditor::Notices QuestionEditor::loadQuestionAt(int position, bool listAgainWhenGone)
{
    const Result<std::optional<QuestionRecord>> loaded =
        loadQuestion(m_store, contractType(), m_questions.at(position));
    if (!loaded) {
        // The boxes keep the question they show, and so does the selection.
        return {{accessErrorText, false, loaded.failure()}};
    }
    // The outer result tells whether the store could be read, the inner optional whether the
    // question is still there. Only the second case is a reason to list again.
    if (!loaded->has_value()) {
        Notices notices{{accessErrorText}};
        // The store no longer holds the question as listed: list what it holds now. Should the
        // question at that place be gone as well, the editor stops there rather than list again.
        if (listAgainWhenGone) {
            clearBoxes();
            notices += fillQuestionList(0, false);
        }
        return notices;
    }

    // While the flag is set markChanged() does nothing, so filling the boxes does not pass for an
    // edit.
    FlagGuard loading(m_loading);
    m_record = **loaded;
    // Stays as read while m_record is edited. save() hands it to updateQuestion(), and
    // storeDiffersFromRead() compares the store with it.
    m_loadedRecord = m_record;
    m_boxesOpen = true;
    for (std::size_t i = 0; i < maxAnswers; ++i) {
        m_answerTextEnabled[i] = !m_record.captions[i].isEmpty();
        // A stored caption longer than maxCaptionLength raises the limit of its own box to its
        // length, so it fits there whole. save() still measures against maxCaptionLength.
        m_captionLimits[i] = std::max(maxCaptionLength, int(m_record.captions[i].size()));
    }
    m_selected = position;
    m_lastLoaded = position;
    return {};
}

// A text equal to the one held is ignored, so setting a box to what it already shows does not
// start an edit.
void QuestionEditor::setQuestionText(const QString& text)
{
    if (!m_boxesOpen || text == m_record.question)
        return;
    m_record.question = text;
    markChanged();
}

void QuestionEditor::setCaption(int answer, const QString& text)
{
    if (!m_boxesOpen || !validAnswer(answer))
        return;
    QString& caption = m_record.captions[answerIndex(answer)];
    if (text == caption)
        return;
    caption = text;
    // Only the flag changes when a caption becomes blank. The answer text stays in m_record and is
    // there again once a caption is typed.
    m_answerTextEnabled[answerIndex(answer)] = !trimSpaces(text).isEmpty();
    markChanged();
}

// Trims the caption when its entry is done. save() tests for an empty caption without trimming, so
// a caption of spaces counts as missing only after this has run. Going through setCaption() means
// that a caption without outer spaces marks no change.
void QuestionEditor::finishCaption(int answer)
{
    if (!m_boxesOpen || !validAnswer(answer))
        return;
    setCaption(answer, trimSpaces(m_record.captions[answerIndex(answer)]));
}

void QuestionEditor::updateText(int answer, const QString& text)
{
    if (!m_boxesOpen || !validAnswer(answer))
        return;
    QString& answerText = m_record.answerTexts[answerIndex(answer)];
    if (text == answerText)
        return;
    answerText = text;
    markChanged();
}

void QuestionEditor::markChanged()
{
    if (m_loading)
        return;
    m_saveEnabled = true;
    // Adding must survive further edits, because save() chooses between inserting and updating by
    // it.
    if (m_state != State::Adding)
        m_state = State::Changed;
}

void QuestionEditor::clearBoxes()
{
    FlagGuard loading(m_loading);
    m_record = {};
    // With the boxes closed, the setters ignore what they are given until a question is loaded or
    // added.
    m_boxesOpen = false;
    m_answerTextEnabled.fill(false);
    m_captionLimits.fill(maxCaptionLength);
}

// Browsing is provisional here: callers go on to fillQuestionList(), or to Unavailable in
// cancelEdit(), which settles the state. The list and the selection are left as they are.
void QuestionEditor::backToBrowsing()
{
    clearBoxes();
    m_saveEnabled = false;
    m_state = State::Browsing;
}

// Without a selected question there is nothing to add after, so the new one goes to position 1
// unasked.
bool QuestionEditor::asksWhereToAdd() const
{
    return addEnabled() && m_selected >= 0;
}

void QuestionEditor::addQuestion(AddPlace place)
{
    if (!addEnabled())
        return;
    // An earlier add may have left its question here, and save() passes this on to
    // insertQuestion().
    m_insertAfter.reset();
    if (m_selected >= 0) {
        if (place == AddPlace::AfterSelected)
            m_insertAfter = m_questions.at(m_selected);
        // After a question with forder 3 the new one goes to 4; before all others it goes to 1.
        m_insertPosition = m_insertAfter ? m_insertAfter->forder + 1 : 1;
        // Remembered so that cancelling the new question returns to the one that was selected.
        m_lastLoaded = m_selected;
        m_selected = -1;
    } else {
        m_insertPosition = 1;
    }

    // Emptying boxes that showed a question is an edit: that question is not what will be saved.
    const QuestionRecord& shown = m_record;
    // Worked out before m_record is emptied below, as shown is a reference to it and not a copy.
    const bool somethingShown =
        !shown.question.isEmpty() || std::any_of(shown.captions.cbegin(), shown.captions.cend(),
                                                 [](const QString& c) { return !c.isEmpty(); });
    m_record = {};
    m_boxesOpen = true;
    m_answerTextEnabled.fill(false);
    m_captionLimits.fill(maxCaptionLength);
    m_state = State::Adding;
    // Comes after the state is set, so markChanged() leaves Adding alone and just enables saving.
    if (somethingShown)
        markChanged();
}

// Makes the checks that need no store first, then inserts or updates according to the state. Any
// outcome but Saved leaves the state and the boxes untouched, so the user can correct the entry
// and save again. Refused without a notice means that there was nothing to save.
QuestionEditor::SaveResult QuestionEditor::save()
{
    // Refused and Failed must stay apart, because close() goes ahead after the first but not after
    // the second.
    const auto refused = [](const QString& text) {
        return SaveResult{SaveOutcome::Refused, {{text}}};
    };
    const auto failed = [](const Failure& failure) {
        return SaveResult{SaveOutcome::Failed, {saveFailedNotice(failure)}};
    };
    if (!hasPendingEdit())
        return {SaveOutcome::Refused, {}};
    // followStoreChange() has set m_typeIndex to -1 by then, so contractType() is empty and names
    // no type to write to.
    if (!m_deletedType.isEmpty())
        return refused(deletedNote(m_deletedType));
    if (m_record.question.isEmpty())
        return refused(blankQuestionText);
    // Only the first caption counts: a question with a caption just for answer 2 is refused as
    // well.
    if (m_record.captions[0].isEmpty())
        return refused(noAnswerText);
    for (int answer = 1; answer <= maxAnswers; ++answer) {
        const qsizetype length = storedLength(m_record.captions[answerIndex(answer)]);
        if (length > maxCaptionLength)
            return refused(captionTooLongText(answer, length));
    }

    if (m_state == State::Adding) {
        const Result<InsertOutcome> inserted =
            insertQuestion(m_store, contractType(), m_insertPosition, m_record, m_insertAfter);
        if (!inserted)
            return failed(inserted.failure());
        if (*inserted == InsertOutcome::DuplicateText)
            return refused(duplicateText);
        if (*inserted == InsertOutcome::ChangedElsewhere)
            return {SaveOutcome::ChangedElsewhere, {}};
        backToBrowsing();
        // The new question is looked up by its forder, since m_lastLoaded still holds the place
        // selected before the add.
        return {SaveOutcome::Saved, fillQuestionList(m_insertPosition)};
    }

    // Without a selection there is no listed question to update, and -1 would be out of range
    // below.
    if (m_selected < 0)
        return {SaveOutcome::Refused, {}};
    const Result<ChangeOutcome> updated = updateQuestion(
        m_store, contractType(), m_questions.at(m_selected), m_record, m_loadedRecord);
    if (!updated)
        return failed(updated.failure());
    if (*updated == ChangeOutcome::NotFound)
        return refused(notSavedNowText);
    if (*updated == ChangeOutcome::ChangedElsewhere)
        return {SaveOutcome::ChangedElsewhere, {}};
    // Noted before the list is filled, which resets m_selected, so the saved question is selected
    // again.
    m_lastLoaded = m_selected;
    backToBrowsing();
    return {SaveOutcome::Saved, fillQuestionList()};
}

// Gives up the pending edit and shows the type as the store holds it now. For a new question
// addQuestion() has already set m_lastLoaded, so only a changed one needs it set here.
QuestionEditor::Notices QuestionEditor::reload()
{
    if (!hasPendingEdit())
        return {};
    // The question that was being changed, or the one a new question was to follow.
    if (m_state == State::Changed && m_selected >= 0)
        m_lastLoaded = m_selected;
    return cancelEdit();
}

// Changes nothing, so it can be asked before the user confirms; deleteQuestion() asks it again and
// does nothing unless the answer is Confirm.
QuestionEditor::DeleteCheck QuestionEditor::checkDelete() const
{
    if (!deleteEnabled())
        return DeleteCheck::Unavailable;
    return m_selected < 0 ? DeleteCheck::NoSelection : DeleteCheck::Confirm;
}

QuestionEditor::Notice QuestionEditor::noSelectionNotice()
{
    return {noSelectionText};
}

QuestionEditor::Notices QuestionEditor::deleteQuestion()
{
    if (checkDelete() != DeleteCheck::Confirm)
        return {};

    // m_questions keeps the old list until it is filled again, so its size still counts the
    // deleted question. Of three questions, deleting position 1 leaves 1 selected, which is the
    // former third; deleting position 2 selects 1.
    const int position = m_selected;
    // The leading :: reaches the store's function; without it the name would mean this method.
    const Result<ChangeOutcome> deleted =
        ::deleteQuestion(m_store, contractType(), m_questions.at(position));
    if (!deleted)
        return {deleteFailedNotice(deleted.failure())};
    // The question that moved into its place is selected, or the new last one. When the question
    // was not found, the list is read again as the store holds it now.
    if (*deleted == ChangeOutcome::Done)
        m_lastLoaded = position == m_questions.size() - 1 ? position - 1 : position;
    backToBrowsing();
    return fillQuestionList();
}

// One button serves both purposes: with an edit pending it cancels and the window stays, otherwise
// the window may close. exitCaption() follows the same test.
QuestionEditor::CloseResult QuestionEditor::exitOrCancel()
{
    if (!hasPendingEdit())
        return {true, {}};
    return {false, cancelEdit()};
}

QuestionEditor::Notices QuestionEditor::cancelEdit()
{
    backToBrowsing();
    // With no type left, filling the list would ask the store for a type with an empty name.
    if (m_typeIndex < 0) {
        // The type was deleted at another workstation while the edit was pending.
        m_questions.clear();
        m_selected = -1;
        m_state = State::Unavailable;
        return {};
    }
    return fillQuestionList();
}

// Renews the list of types, finds the shown type in it again, and only then compares its
// questions. The search comes before the test of the type argument, so a deletion is noticed
// whichever type the change names.
OutsideChange QuestionEditor::followStoreChange(const QString& type)
{
    // A store that cannot be read now is left to the next change or save to tell.
    const Result<QStringList> types = listContractTypes(m_store);
    if (!types)
        return OutsideChange::None;
    // Taken before the list is replaced, because contractType() looks the name up by index. If an
    // earlier type is gone, the shown one moves from, say, index 3 to 2.
    const QString shown = contractType();
    m_contractTypes = *types;
    // No type is on show, so there is nothing to compare; chooseContractType() leads back to one.
    if (m_typeIndex < 0) {
        if (m_contractTypes.isEmpty())
            m_state = State::Unavailable;
        return OutsideChange::None;
    }
    m_typeIndex = int(m_contractTypes.indexOf(shown));
    if (m_typeIndex < 0) {
        // Names compare without regard to letter case.
        const auto same = std::find_if(
            m_contractTypes.cbegin(), m_contractTypes.cend(),
            [&](const QString& listed) { return listed.compare(shown, Qt::CaseInsensitive) == 0; });
        if (same != m_contractTypes.cend())
            m_typeIndex = int(same - m_contractTypes.cbegin());
    }
    if (m_typeIndex < 0) {
        m_deletedType = shown;
        // A pending edit stays in the boxes so that its text is not lost. save() refuses it
        // through m_deletedType, and cancelEdit() clears the list later.
        if (!hasPendingEdit()) {
            clearBoxes();
            m_questions.clear();
            m_selected = -1;
            m_state = State::Unavailable;
        }
        m_changeNote = deletedNote(shown);
        return OutsideChange::Deleted;
    }
    // An empty type names no particular one, so the shown type is compared in that case too.
    if (!type.isEmpty() && type.compare(shown, Qt::CaseInsensitive) != 0)
        return OutsideChange::None;
    if (!storeDiffersFromRead())
        return OutsideChange::None;
    const bool editPending = hasPendingEdit();
    // With an edit pending, the list, the selection and the boxes all stay as they were read, and
    // save() deals with the change.
    if (!editPending) {
        if (m_selected >= 0)
            m_lastLoaded = m_selected;
        backToBrowsing();
        fillQuestionList();
    }
    // Set last, because fillQuestionList() clears the note.
    m_changeNote = changedElsewhereNote(shown, editPending);
    return OutsideChange::Changed;
}

// Compares the list first and then the one question in the boxes. A changed caption of a question
// that is not selected goes unreported; it is read when that question is chosen. A failed reading
// counts as no difference.
bool QuestionEditor::storeDiffersFromRead()
{
    const Result<QuestionList> list = listQuestions(m_store, contractType());
    if (!list)
        return false;
    if (list->questions != m_questions)
        return true;
    // The question in the boxes, unless a new one is being added there.
    if (m_state == State::Adding || m_selected < 0 || m_selected >= m_questions.size())
        return false;
    // The comparison is with m_loadedRecord and not m_record, or the user's own edits would look
    // like a change from outside. A question that is gone counts as a difference.
    const Result<std::optional<QuestionRecord>> stored =
        loadQuestion(m_store, contractType(), m_questions.at(m_selected));
    return stored && (!stored->has_value() || **stored != m_loadedRecord);
}

// The answer matters only while an edit is pending. The first value returned tells whether the
// window may close, the last whether the save met a change from another workstation.
QuestionEditor::CloseResult QuestionEditor::close(PendingEditAnswer answer)
{
    if (!hasPendingEdit())
        return {true, {}};
    switch (answer) {
    case PendingEditAnswer::Save: {
        // A save that a check refused still closes; one the store refused, or one that found the
        // question changed at another workstation, keeps the edits on show.
        SaveResult saved = save();
        const bool changedElsewhere = saved.outcome == SaveOutcome::ChangedElsewhere;
        return {saved.outcome != SaveOutcome::Failed && !changedElsewhere, std::move(saved.notices),
                changedElsewhere};
    }
    case PendingEditAnswer::Drop:
        return {true, cancelEdit()};
    case PendingEditAnswer::Stay:
        break;
    }
    return {false, {}};
}
