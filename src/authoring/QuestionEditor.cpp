/*
 * Holds the state behind a question editor: the chosen contract type, its list of questions, and
 * the record shown in the boxes. Opening or choosing a type lists its questions and loads one.
 * Edits go into m_record and move the state to Changed, while addQuestion() moves it to Adding,
 * and save() updates or inserts accordingly. After a save, delete or cancel the boxes are cleared
 * and the list is read from the store again. m_lastLoaded carries the position to select across
 * that reload, so it must be set before fillQuestionList() runs.
 */
#include "authoring/QuestionEditor.h"

#include "shell/UiServices.h"
#include "store/StoreFile.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString addWhereText =
    u"Do you wish to add the question at the beginning of the list?\r"
    "(Otherwise the question will be inserted after the currently selected question.)"_s;
const QString blankQuestionText = u"The question box cannot be left blank."_s;
const QString noAnswerText = u"Each question must have at least one answer."_s;
const QString duplicateText = u"The question you are trying to save already exists."_s;
const QString notSavedNowText =
    u"This record cannot be saved at this time.\rPlease try again at a later time."_s;
const QString accessErrorText = u"Error Accessing Question. Please try again."_s;
const QString noSelectionText = u"There is no Question selected."_s;
const QString deleteText = u"Do you want to delete this question?"_s;
const QString deleteTitle = u"Delete Warning!"_s;
const QString closeText =
    u"The current question has been changed.  Do you wish to save the changes?"_s;
const QString closeTitle = u"Save Changes?"_s;

QString corruptedText(const QString& type)
{
    return u"Error: the "_s + type + u"contract is corrupted."_s;
}

QString unreadableText(const QString& type, const Failure& failure)
{
    return u"The questions of the contract type %1 could not be read.\n\n%2"_s.arg(type,
                                                                                   failure.message);
}

QString typesUnreadableText(const Failure& failure)
{
    return u"The contract types could not be read.\n\n"_s + failure.message;
}

QString saveFailedText(const Failure& failure)
{
    return u"The question could not be saved; nothing was changed.\n\n"_s + failure.message;
}

QString deleteFailedText(const Failure& failure)
{
    return u"The question could not be deleted; nothing was changed.\n\n"_s + failure.message;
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
    qsizetype first = 0;
    qsizetype end = text.size();
    while (first < end && text.at(first) == u' ')
        ++first;
    // The test against first ends the loop for a text of spaces alone, which becomes empty.
    while (end > first && text.at(end - 1) == u' ')
        --end;
    return text.mid(first, end - first);
}

bool validAnswer(int answer)
{
    return answer >= 1 && answer <= maxAnswers;
}

// Answers count from 1 and the arrays from 0. The number must have passed validAnswer(): 0 would
// wrap to a huge index.
std::size_t answerIndex(int answer)
{
    return std::size_t(answer - 1);
}

// Sets a flag for as long as it lives.
class FlagGuard {
public:
    // Keeps the earlier value rather than assuming false, so a guard inside another leaves the
    // flag set until the outer one ends.
    explicit FlagGuard(bool& flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    ~FlagGuard() { m_flag = m_was; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& m_flag;
    bool m_was;
};

} // namespace

QuestionEditor::QuestionEditor(Store& store, UiServices& ui) : m_store(store), m_ui(ui)
{
    m_captionLimits.fill(maxCaptionLength);
}

void QuestionEditor::open()
{
    const Result<QStringList> types = listContractTypes(m_store);
    if (!types)
        m_ui.message(typesUnreadableText(types.failure()), MessageButtons::Ok,
                     MessageIcon::Exclamation);
    // A failed read is treated as an empty list once it has been reported, so both end in
    // Unavailable.
    m_contractTypes = types.valueOr(QStringList());
    m_lastLoaded = 0;
    if (m_contractTypes.isEmpty()) {
        m_typeIndex = -1;
        m_state = State::Unavailable;
        return;
    }
    chooseContractType(0);
}

QString QuestionEditor::contractType() const
{
    // Empty while no type is chosen, which m_typeIndex marks with -1.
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

// A number out of range gets the general limit. The limit of a loaded answer can be higher, see
// loadQuestionAt().
int QuestionEditor::captionLimit(int answer) const
{
    return validAnswer(answer) ? m_captionLimits[answerIndex(answer)] : maxCaptionLength;
}

bool QuestionEditor::typeChoiceEnabled() const
{
    return !hasPendingEdit() && !m_contractTypes.isEmpty();
}

// The list is locked during an edit, so the selected position cannot move away from the record
// being edited.
bool QuestionEditor::listEnabled() const
{
    return m_state == State::Browsing;
}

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
    // Mirrors exitOrCancel(): the same pending edit that changes the caption makes that call
    // cancel instead of exit.
    return hasPendingEdit() ? u"Cancel"_s : u"EXIT"_s;
}

void QuestionEditor::chooseContractType(int index)
{
    if (hasPendingEdit() || index < 0 || index >= m_contractTypes.size())
        return;
    // m_lastLoaded is not reset here, so the new type opens at the position last used in the old
    // one, cut to the length of its list.
    m_typeIndex = index;
    backToBrowsing();
    fillQuestionList();
}

// Reads the list anew, sets the state that follows from it and loads one question. A
// forderToSelect of 0 asks for no particular question and leaves the choice to m_lastLoaded. The
// flag listAgainWhenGone is passed on to loadQuestionAt(), which may call back here once.
void QuestionEditor::fillQuestionList(int forderToSelect, bool listAgainWhenGone)
{
    m_questions.clear();
    m_selected = -1;
    const QString type = contractType();
    const Result<QuestionList> list = listQuestions(m_store, type);
    if (!list) {
        m_state = State::Unavailable;
        m_ui.message(unreadableText(type, list.failure()), MessageButtons::Ok,
                     MessageIcon::Exclamation);
        return;
    }
    // A type without any rows is reported as corrupted, while one that has rows but no questions
    // is merely empty and can be added to.
    if (!list->hasRows) {
        m_state = State::Unavailable;
        m_ui.message(corruptedText(type));
        return;
    }
    m_questions = list->questions;
    if (m_questions.isEmpty()) {
        m_state = State::EmptyType;
        // With -1 nothing is loaded by the next list either, unless forderToSelect names a
        // question in it. A question just added to an empty type is found that way.
        m_lastLoaded = -1;
        return;
    }
    m_state = State::Browsing;
    if (forderToSelect != 0) {
        const auto found = std::find_if(m_questions.cbegin(), m_questions.cend(),
                                        [forderToSelect](const QuestionEntry& entry) {
                                            return entry.forder == forderToSelect;
                                        });
        // If the Forder is not in the list, m_lastLoaded keeps its earlier position.
        if (found != m_questions.cend())
            m_lastLoaded = int(found - m_questions.cbegin());
    }
    // A position beyond the end of a shorter list selects the last question.
    if (m_lastLoaded >= m_questions.size())
        m_lastLoaded = int(m_questions.size()) - 1;
    if (m_lastLoaded >= 0)
        loadQuestionAt(m_lastLoaded, listAgainWhenGone);
}

void QuestionEditor::selectQuestion(int position)
{
    if (m_state != State::Browsing || position < 0 || position >= m_questions.size())
        return;
    loadQuestionAt(position, true);
}

// Loads the question at a position, which must lie within m_questions. Selection and boxes change
// together at the end, after the store has delivered the record.
void QuestionEditor::loadQuestionAt(int position, bool listAgainWhenGone)
{
    const Result<std::optional<QuestionRecord>> loaded =
        loadQuestion(m_store, contractType(), m_questions.at(position));
    if (!loaded) {
        // The boxes keep the question they show, and so does the selection.
        m_ui.message(accessErrorText + u"\n\n"_s + loaded.failure().message);
        return;
    }
    if (!loaded->has_value()) {
        m_ui.message(accessErrorText);
        // The store no longer holds the question as listed: list what it holds now. Should the
        // question at that place be gone as well, the editor stops there rather than list again.
        if (listAgainWhenGone) {
            // The boxes are emptied first because the new list may load nothing. Passing false
            // limits this to one repeat.
            clearBoxes();
            fillQuestionList(0, false);
        }
        return;
    }

    FlagGuard loading(m_loading);
    m_record = **loaded;
    m_boxesOpen = true;
    for (std::size_t i = 0; i < maxAnswers; ++i) {
        m_answerTextEnabled[i] = !m_record.captions[i].isEmpty();
        // A stored caption longer than the maximum raises its own limit, so it can be shown whole:
        // one that is 5 characters over gets a limit 5 higher. save() still measures against
        // maxCaptionLength, so it must be shortened before the question can be saved.
        m_captionLimits[i] = std::max(maxCaptionLength, int(m_record.captions[i].size()));
    }
    m_selected = position;
    m_lastLoaded = position;
}

void QuestionEditor::setQuestionText(const QString& text)
{
    // Setting the text already held is no edit, so a view that echoes the loaded text back does
    // not start one.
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
    // A caption of spaces alone counts as none here. The answer text itself stays in the record,
    // so it is back when a caption is entered again.
    m_answerTextEnabled[answerIndex(answer)] = !trimSpaces(text).isEmpty();
    markChanged();
}

void QuestionEditor::finishCaption(int answer)
{
    if (!m_boxesOpen || !validAnswer(answer))
        return;
    // Going through setCaption() means that a caption with nothing to trim is left alone, while "
    // Yes " becomes "Yes" and counts as an edit.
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
    // Filling or clearing the boxes sets m_loading, so it does not count as an edit.
    if (m_loading)
        return;
    m_saveEnabled = true;
    // Adding must survive further edits, since save() inserts in that state and updates otherwise.
    if (m_state != State::Adding)
        m_state = State::Changed;
}

// Touches neither the selection nor the state, which the callers look after.
void QuestionEditor::clearBoxes()
{
    FlagGuard loading(m_loading);
    m_record = {};
    m_boxesOpen = false;
    m_answerTextEnabled.fill(false);
    m_captionLimits.fill(maxCaptionLength);
}

void QuestionEditor::backToBrowsing()
{
    clearBoxes();
    m_saveEnabled = false;
    // Provisional: each caller goes on to fillQuestionList(), which may replace it with EmptyType
    // or Unavailable.
    m_state = State::Browsing;
}

void QuestionEditor::addQuestion()
{
    if (!addEnabled())
        return;
    if (m_selected >= 0) {
        const MessageResult answer = m_ui.message(addWhereText, MessageButtons::YesNo);
        // The new question takes the place right after the selected one: with a selected Forder of
        // 4 it is inserted at 5. Yes puts it at 1.
        m_insertPosition = answer == MessageResult::Yes ? 1 : m_questions.at(m_selected).forder + 1;
        // Remembered so that cancelling the new question selects this one again.
        m_lastLoaded = m_selected;
        m_selected = -1;
    } else {
        m_insertPosition = 1;
    }

    // Emptying boxes that showed a question is an edit: that question is not what will be saved.
    const QuestionRecord& shown = m_record;
    // Must be worked out before m_record is emptied, because shown refers to that same record.
    const bool somethingShown =
        !shown.question.isEmpty() || std::any_of(shown.captions.cbegin(), shown.captions.cend(),
                                                 [](const QString& c) { return !c.isEmpty(); });
    m_record = {};
    m_boxesOpen = true;
    m_answerTextEnabled.fill(false);
    m_captionLimits.fill(maxCaptionLength);
    m_state = State::Adding;
    // Comes after the state is set to Adding, or markChanged() would turn it into Changed. If the
    // boxes were empty already, saving is not enabled until the first edit.
    if (somethingShown)
        markChanged();
}

// Checks the record, then inserts or updates it. Refused means that a check or the state of the
// store stood in the way, Failed that the store reported an error. In both cases the edit and its
// state are kept, so the user can correct it and save again. confirmClose() relies on the
// difference.
QuestionEditor::SaveOutcome QuestionEditor::save()
{
    if (!hasPendingEdit())
        return SaveOutcome::Refused;
    if (m_record.question.isEmpty()) {
        m_ui.message(blankQuestionText);
        return SaveOutcome::Refused;
    }
    // The first answer must have a caption; blank captions among the later ones are accepted.
    if (m_record.captions[0].isEmpty()) {
        m_ui.message(noAnswerText);
        return SaveOutcome::Refused;
    }
    for (int answer = 1; answer <= maxAnswers; ++answer) {
        // The length that counts is the one storedLength() gives, not the number of characters in
        // the box.
        const qsizetype length = storedLength(m_record.captions[answerIndex(answer)]);
        if (length > maxCaptionLength) {
            m_ui.message(captionTooLongText(answer, length));
            return SaveOutcome::Refused;
        }
    }

    if (m_state == State::Adding) {
        const Result<InsertOutcome> inserted =
            insertQuestion(m_store, contractType(), m_insertPosition, m_record);
        if (!inserted) {
            m_ui.message(saveFailedText(inserted.failure()), MessageButtons::Ok,
                         MessageIcon::Exclamation);
            return SaveOutcome::Failed;
        }
        if (*inserted == InsertOutcome::DuplicateText) {
            m_ui.message(duplicateText);
            return SaveOutcome::Refused;
        }
        backToBrowsing();
        // Selects the new question by the Forder it was inserted at, as its position in the list
        // is not known here.
        fillQuestionList(m_insertPosition);
        return SaveOutcome::Saved;
    }

    // An update needs the list entry that the record was loaded from.
    if (m_selected < 0)
        return SaveOutcome::Refused;
    const Result<ChangeOutcome> updated =
        updateQuestion(m_store, contractType(), m_questions.at(m_selected), m_record);
    if (!updated) {
        m_ui.message(saveFailedText(updated.failure()), MessageButtons::Ok,
                     MessageIcon::Exclamation);
        return SaveOutcome::Failed;
    }
    if (*updated == ChangeOutcome::NotFound) {
        m_ui.message(notSavedNowText);
        return SaveOutcome::Refused;
    }
    // The reload clears m_selected, so the position is handed over in m_lastLoaded to show the
    // saved question again.
    m_lastLoaded = m_selected;
    backToBrowsing();
    fillQuestionList();
    return SaveOutcome::Saved;
}

void QuestionEditor::deleteQuestion()
{
    if (!deleteEnabled())
        return;
    if (m_selected < 0) {
        m_ui.message(noSelectionText);
        return;
    }
    // No is the default button, so pressing Enter at once deletes nothing.
    if (m_ui.message(deleteText, MessageButtons::YesNoDefaultNo, MessageIcon::Question,
                     deleteTitle) != MessageResult::Yes)
        return;

    const int position = m_selected;
    // The leading colons reach the store function; without them the name would mean this method.
    const Result<ChangeOutcome> deleted =
        ::deleteQuestion(m_store, contractType(), m_questions.at(position));
    if (!deleted) {
        m_ui.message(deleteFailedText(deleted.failure()), MessageButtons::Ok,
                     MessageIcon::Exclamation);
        return;
    }
    // The question that moved into its place is selected, or the new last one. When the question
    // was not found, the list is read again as the store holds it now.
    if (*deleted == ChangeOutcome::Done)
        m_lastLoaded = position == m_questions.size() - 1 ? position - 1 : position;
    backToBrowsing();
    fillQuestionList();
}

// Returns true when the editor may be left. A pending edit is dropped instead, and the false keeps
// the editor open.
bool QuestionEditor::exitOrCancel()
{
    if (!hasPendingEdit())
        return true;
    cancelEdit();
    return false;
}

void QuestionEditor::cancelEdit()
{
    backToBrowsing();
    // Reading the list again loads the question at m_lastLoaded from the store, which replaces the
    // abandoned edits.
    fillQuestionList();
}

// Returns true when closing may go on. Without a pending edit nothing is asked.
bool QuestionEditor::confirmClose()
{
    if (!hasPendingEdit())
        return true;
    switch (m_ui.message(closeText, MessageButtons::YesNoCancel, MessageIcon::None, closeTitle)) {
    case MessageResult::Yes:
        // A save that a check refused still closes; one the store refused keeps the edits on show.
        return save() != SaveOutcome::Failed;
    case MessageResult::No:
        cancelEdit();
        return true;
    // Cancel, or any other answer than Yes and No, keeps the editor open with the edit untouched.
    default:
        return false;
    }
}
