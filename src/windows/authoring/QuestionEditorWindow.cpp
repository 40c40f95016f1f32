/*
 * Runs the modal dialog for editing a contract type's questions, answer captions and answer texts;
 * m_editor holds the state and the widgets mirror it. A user's action goes to m_editor, the
 * notices it returns are shown, and showEditorState() then refills the controls and tells the
 * preview pane. m_showing is set during that refill, so that the signals and focus events it
 * causes are not taken for the user's. The preview pane gets its content from previewSource(),
 * which lays the unsaved question over the stored rows. The title bar, Escape and an exit the
 * editor grants all end in closeEvent(), where a pending edit is saved, dropped or kept.
 */
#include "authoring/QuestionEditorWindow.h"

#include "authoring/AnswerTextWindow.h"
#include "authoring/ContractCheckDialog.h"
#include "authoring/PreviewPane.h"
#include "common/AppContext.h"
#include "common/FailureMessage.h"
#include "common/KeyboardRules.h"
#include "common/TwipsLayout.h"
#include "common/UiServices.h"
#include "common/WindowPlacement.h"
#include "store/ContractTypeTables.h"
#include "store/StoreWatcher.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Places in the window's client area, in twips. The window is 6720 by 6285 twips with its frame;
// the controls keep the platform's margin of about 11 pixels (165 twips) from every edge.
constexpr int clientWidth = 6600;
constexpr int clientHeight = 5880;
constexpr int margin = 180;
constexpr int rightEdge = clientWidth - margin;

constexpr TwipsRect instructionRect{margin, margin, rightEdge - margin, 255};
// The note of a change at another workstation covers the two lines of instructions.
constexpr TwipsRect changeNoteRect{margin, margin, rightEdge - margin, 510};
constexpr TwipsRect answerTextHintRect{margin, 435, rightEdge - margin, 255};
constexpr TwipsRect typeLabelRect{margin, 795, 1440, 255};
constexpr TwipsRect typeRect{1680, 750, 3540, 330};
constexpr TwipsRect checkButtonRect{5340, 735, rightEdge - 5340, 360};
// Above Check..., to the right of the instructions.
constexpr TwipsRect previewButtonRect{5340, 330, rightEdge - 5340, 360};
constexpr TwipsRect questionListLabelRect{margin, 1140, 3000, 255};
constexpr TwipsRect questionListRect{margin, 1395, rightEdge - margin, 1005};
constexpr TwipsRect questionLabelRect{margin, 2520, 840, 255};
constexpr TwipsRect questionRect{1080, 2475, rightEdge - 1080, 315};
constexpr int firstAnswerTop = 2865;
constexpr int answerStep = 330;
// Comes to 5880 - 180 - 375 = 5325. The seventh answer row starts at 2865 + 6 * 330 = 4845 and is
// 300 high, so 180 twips stay free above the buttons; a larger answerStep or another row uses that
// up.
constexpr int buttonsTop = clientHeight - margin - 375;
// Each bottom button as wide as its longest caption needs.
constexpr int bottomButtonWidths[] = {1560, 1200, 1680, 1200};
constexpr int buttonGap = 120;

// Rows count from 0 here, while answers count from 1. The label sits 30 twips below the top of its
// caption box, so that the lower label lines up with the taller box.
TwipsRect answerLabelRect(int row)
{
    return {720, firstAnswerTop + row * answerStep + 30, 300, 255};
}

// The box ends at 1080 + 4860 = 5940, which leaves 60 twips before the "!" button at 6000.
TwipsRect captionRect(int row)
{
    return {1080, firstAnswerTop + row * answerStep, 4860, 300};
}

TwipsRect answerButtonRect(int row)
{
    return {6000, firstAnswerTop + row * answerStep, rightEdge - 6000, 300};
}

// The left edge is the sum of the widths and gaps before the column: column 2 starts at 180 +
// (1560 + 120) + (1200 + 120) = 3180. The column must be an index into bottomButtonWidths.
TwipsRect bottomButtonRect(int column)
{
    int left = margin;
    for (int i = 0; i < column; ++i)
        left += bottomButtonWidths[i] + buttonGap;
    return {left, buttonsTop, bottomButtonWidths[column], 375};
}

QPushButton* button(const TwipsLayout& twips, const QString& name, const QString& caption,
                    const TwipsRect& rect)
{
    return twips.add<QPushButton>(name, rect, caption);
}

// An open box has the background of a text field; a closed one the light grey of a scroll bar's
// track, the style's Midlight.
void showBoxOpen(QLineEdit* box, bool open)
{
    box->setEnabled(open);
    QPalette palette = box->palette();
    // The colours come from the style's own palette, because the box's palette already carries the
    // background set by an earlier call.
    const QPalette standard = box->style()->standardPalette();
    const QColor background = open ? standard.color(QPalette::Active, QPalette::Base)
                                   : standard.color(QPalette::Midlight);
    // All three groups are set, since a closed box is drawn with the Disabled group and an open
    // one with Active or Inactive, depending on whether its window has the focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, background);
    box->setPalette(palette);
}

// Sets the text only when it differs. setText() moves the cursor to the end and clears the undo
// history, and this runs after every keystroke, so an unconditional call would make typing in the
// middle of a text impossible.
void showText(QLineEdit* box, const QString& text)
{
    if (box->text() != text)
        box->setText(text);
}

} // namespace

QuestionEditorWindow::QuestionEditorWindow(Store& store, UiServices& ui, QWidget* parent)
    : QDialog(parent), m_store(store), m_ui(ui), m_editor(store)
{
    setObjectName(u"frmQuestions"_s);
    setWindowTitle(u"Modify questions"_s);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // The controls come first: the preview is attached to m_previewButton, and showEditorState()
    // below writes to all of them.
    buildControls();
    TwipsLayout(*this).fixWindowSize(clientWidth, clientHeight);

    m_preview = new PreviewPane(store, *this);
    m_preview->setSource([this] { return previewSource(); });
    connect(m_preview, &PreviewPane::passageClicked, this, &QuestionEditorWindow::goToPassage);
    m_preview->attach({clientWidth, clientHeight}, m_previewButton);
    centreOnScreen(*this);

    // The editor loads its first state here, and its notices appear before the window itself is
    // up.
    showNotices(m_editor.open());
    showEditorState();
}

void QuestionEditorWindow::showModal(AppContext& context, QWidget* parent)
{
    QuestionEditorWindow window(context.store(), context.ui(), parent);
    window.preview().setToday(context.today());
    window.followChanges(context.storeWatcher());
    window.exec();
}

void QuestionEditorWindow::showModalAt(AppContext& context, QWidget* parent, const QString& type,
                                       int question, int answer, bool inAnswerText,
                                       qsizetype position, qsizetype length)
{
    QuestionEditorWindow window(context.store(), context.ui(), parent);
    window.followChanges(context.storeWatcher());
    QuestionEditor& editor = window.m_editor;
    const QStringList& types = editor.contractTypes();
    for (int index = 0; index < types.size(); ++index) {
        // The type is matched without regard to case. A type already on show is not chosen again,
        // and the loop ends right after a choice, so the list is not read further once the editor
        // has changed.
        if (types.at(index).compare(type, Qt::CaseInsensitive) == 0) {
            if (index != editor.contractTypeIndex())
                window.showNotices(editor.chooseContractType(index));
            break;
        }
    }
    const QList<QuestionEntry>& questions = editor.questions();
    for (int listed = 0; listed < questions.size(); ++listed) {
        // selectQuestion() takes a place in the list, not a Forder, so the Forder is looked up
        // first.
        if (questions.at(listed).forder == question) {
            window.showNotices(editor.selectQuestion(listed));
            break;
        }
    }
    // The boxes must be filled and enabled before the focus and the selection are set: a selection
    // needs the text, and a disabled box takes no focus.
    window.showEditorState();
    // Anything outside 1 to maxAnswers, such as the 0 of the question text, leads to the question
    // box.
    const bool ofAnswer = answer >= 1 && answer <= maxAnswers;
    QLineEdit* box = ofAnswer ? window.m_captionBoxes[std::size_t(answer - 1)] : window.m_questionBox;
    box->setFocus(Qt::OtherFocusReason);
    if (!inAnswerText || !ofAnswer) {
        box->setSelection(int(position), int(length));
    } else {
        // Once the window is up, the answer's text opens as its "!" button opens it, and the
        // characters are selected there as soon as that window is up in turn.
        QTimer::singleShot(0, &window, [&window, answer, position, length] {
            // This timer is set before editAnswerText(), which does not return until the answer's
            // window closes. It therefore fires inside that window's own event loop, when the
            // window is the active modal one; set after the call, it would come too late.
            QTimer::singleShot(0, &window, [position, length] {
                QWidget* answerWindow = QApplication::activeModalWidget();
                auto* text = answerWindow ? answerWindow->findChild<QPlainTextEdit*>() : nullptr;
                if (!text)
                    return;
                QTextCursor cursor = text->textCursor();
                // characterCount() includes the final paragraph mark, so the last cursor position
                // is one less. For "abc" it is 4 and end is 3; position 2 with length 5 then
                // selects from 2 to 3 instead of asking for a position outside the text.
                const int end = int(text->document()->characterCount()) - 1;
                cursor.setPosition(int(std::min<qsizetype>(position, end)));
                cursor.setPosition(int(std::min<qsizetype>(position + length, end)),
                                   QTextCursor::KeepAnchor);
                text->setTextCursor(cursor);
                text->setFocus(Qt::OtherFocusReason);
            });
            window.editAnswerText(answer);
        });
    }
    window.exec();
}

void QuestionEditorWindow::followChanges(StoreWatcher& watcher)
{
    // With this window as the context object the connection ends when the window is destroyed, so
    // a watcher that lives longer does not call into a dead window.
    connect(&watcher, &StoreWatcher::contractTypeChanged, this, [this](const QString& type) {
        m_editor.followStoreChange(type);
        showEditorState();
    });
}

// Creates all controls first and connects their signals last, because the handlers call
// showEditorState(), which touches every control.
void QuestionEditorWindow::buildControls()
{
    // Created in tab order, top to bottom.
    const TwipsLayout twips(*this);
    twips.add<QLabel>(u"Label1"_s, instructionRect,
                      u"Modify the questions as you want them to appear"_s);
    twips.add<QLabel>(u"Label12"_s, answerTextHintRect,
                      u"Click !-boxes to modify the contract text for each answer"_s);
    // Created after the two instruction labels, so it is stacked above them, and its filled
    // background hides them while it is visible.
    m_changeNote = twips.add<QLabel>(u"lblChangeNote"_s, changeNoteRect);
    m_changeNote->setWordWrap(true);
    m_changeNote->setAutoFillBackground(true);
    m_changeNote->setBackgroundRole(QPalette::ToolTipBase);
    m_changeNote->setForegroundRole(QPalette::ToolTipText);
    m_changeNote->hide();
    twips.add<QLabel>(u"Label2"_s, typeLabelRect, u"Type of contract"_s);
    m_typeBox = twips.add<QComboBox>(u"cmbcontract"_s, typeRect);
    m_checkButton = button(twips, u"cmdCheck"_s, u"Check..."_s, checkButtonRect);
    m_previewButton = button(twips, u"cmdPreview"_s, u"Preview"_s, previewButtonRect);
    twips.add<QLabel>(u"Label3"_s, questionListLabelRect, u"Contract Questions"_s);
    m_questionList = twips.add<QListWidget>(u"lstquest"_s, questionListRect);
    m_questionList->setSelectionMode(QAbstractItemView::SingleSelection);
    twips.add<QLabel>(u"Label11"_s, questionLabelRect, u"Question"_s);
    m_questionBox = twips.add<QLineEdit>(u"Text1"_s, questionRect);
    for (int row = 0; row < maxAnswers; ++row) {
        const int answer = row + 1;
        // The names run on from Label3: answer 1 has Label4 and answer 7 has Label10, just before
        // the Label11 of the question.
        auto* number = twips.add<QLabel>(u"Label%1"_s.arg(answer + 3), answerLabelRect(row),
                                         QString::number(answer));
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QLineEdit* caption = twips.add<QLineEdit>(u"txt%1"_s.arg(answer), captionRect(row));
        // eventFilter() needs the focus events of these boxes, to trim captions and to tell which
        // answer is being edited.
        caption->installEventFilter(this);
        m_captionBoxes[std::size_t(row)] = caption;
        m_answerTextButtons[std::size_t(row)] =
            button(twips, u"cmd%1"_s.arg(answer), u"!"_s, answerButtonRect(row));
    }
    m_addButton = button(twips, u"cmdAdd"_s, u"Add Question"_s, bottomButtonRect(0));
    m_saveButton = button(twips, u"cmdSave"_s, u"SAVE"_s, bottomButtonRect(1));
    m_deleteButton = button(twips, u"cmdDelete"_s, u"Delete Question"_s, bottomButtonRect(2));
    m_exitButton = button(twips, u"cmdExit"_s, u"EXIT"_s, bottomButtonRect(3));
    // Enter in a box saves while there is something to save; Enter on a button presses it.
    m_saveButton->setDefault(true);
    pressFocusedButtonOnEnter(*this);
    showWholeTypeName(*m_typeBox);

    // activated comes only from the user's choice, not from setCurrentIndex(), so this handler
    // needs no m_showing check.
    connect(m_typeBox, &QComboBox::activated, this, [this](int index) {
        showNotices(m_editor.chooseContractType(index));
        showEditorState();
    });
    // currentRowChanged also comes when showEditorState() refills the list or moves its row.
    // Without the m_showing check, that would select a question in the editor while its state is
    // being displayed.
    connect(m_questionList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_showing)
            return;
        showNotices(m_editor.selectQuestion(row));
        showEditorState();
    });
    connect(m_questionList, &QListWidget::itemSelectionChanged, this, [this] {
        // A selection the user cleared (Ctrl+click) comes back: the question in the boxes stays
        // the selected one.
        if (!m_showing && m_questionList->selectedItems().isEmpty())
            showEditorState();
    });
    // textEdited is not sent for setText(), so filling the box does not count as an edit.
    connect(m_questionBox, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_editor.setQuestionText(text);
        showEditorState();
    });
    for (int row = 0; row < maxAnswers; ++row) {
        const int answer = row + 1;
        connect(m_captionBoxes[std::size_t(row)], &QLineEdit::textEdited, this,
                [this, answer](const QString& text) {
                    m_editor.setCaption(answer, text);
                    showEditorState();
                });
        connect(m_answerTextButtons[std::size_t(row)], &QPushButton::clicked, this,
                [this, answer] { editAnswerText(answer); });
    }
    connect(m_addButton, &QPushButton::clicked, this, &QuestionEditorWindow::addQuestion);
    connect(m_saveButton, &QPushButton::clicked, this, &QuestionEditorWindow::save);
    connect(m_deleteButton, &QPushButton::clicked, this, &QuestionEditorWindow::deleteQuestion);
    connect(m_exitButton, &QPushButton::clicked, this, &QuestionEditorWindow::exitOrCancel);
    connect(m_checkButton, &QPushButton::clicked, this, &QuestionEditorWindow::checkContractType);
}

// Copies the editor's whole state into the controls. It can be called at any time and as often as
// needed: lists and texts that are already right are left alone, which keeps cursor and scroll
// position.
void QuestionEditorWindow::showEditorState()
{
    // The earlier value is put back at the end instead of false, so that a nested call does not
    // lift the guard while the outer one is still filling controls.
    const bool wasShowing = m_showing;
    m_showing = true;

    QStringList typesListed;
    for (int i = 0; i < m_typeBox->count(); ++i)
        typesListed << m_typeBox->itemText(i);
    if (typesListed != m_editor.contractTypes()) {
        m_typeBox->clear();
        m_typeBox->addItems(m_editor.contractTypes());
    }
    m_typeBox->setCurrentIndex(m_editor.contractTypeIndex());
    m_typeBox->setEnabled(m_editor.typeChoiceEnabled());

    const QStringList questions = m_editor.questionTexts();
    QStringList listed;
    for (int i = 0; i < m_questionList->count(); ++i)
        listed << m_questionList->item(i)->text();
    if (listed != questions) {
        m_questionList->clear();
        m_questionList->addItems(questions);
    }
    const int selected = m_editor.selectedQuestion();
    if (selected >= 0) {
        // ClearAndSelect selects the row even when it is already the current one, which is what
        // brings back a selection cleared with Ctrl+click.
        m_questionList->setCurrentRow(selected, QItemSelectionModel::ClearAndSelect);
    } else {
        m_questionList->setCurrentRow(-1);
        m_questionList->clearSelection();
    }
    m_questionList->setEnabled(m_editor.listEnabled());

    const QuestionRecord& record = m_editor.record();
    const bool open = m_editor.boxesOpen();
    showText(m_questionBox, record.question);
    showBoxOpen(m_questionBox, open);
    for (int row = 0; row < maxAnswers; ++row) {
        const int answer = row + 1;
        QLineEdit* caption = m_captionBoxes[std::size_t(row)];
        // The limit is set before the text, as a smaller limit left from another question would
        // cut off a longer caption.
        caption->setMaxLength(m_editor.captionLimit(answer));
        showText(caption, record.captions[std::size_t(row)]);
        showBoxOpen(caption, open);
        m_answerTextButtons[std::size_t(row)]->setEnabled(open &&
                                                          m_editor.answerTextEnabled(answer));
    }

    m_addButton->setEnabled(m_editor.addEnabled());
    m_saveButton->setEnabled(m_editor.saveEnabled());
    m_deleteButton->setEnabled(m_editor.deleteEnabled());
    m_exitButton->setText(m_editor.exitCaption());
    // The check reads the type as stored, so it waits while an edit is pending.
    m_checkButton->setEnabled(m_editor.typeChoiceEnabled() && m_editor.contractTypeIndex() >= 0);

    m_changeNote->setText(m_editor.changeNote());
    m_changeNote->setVisible(!m_editor.changeNote().isEmpty());

    m_showing = wasShowing;
    if (m_preview)
        m_preview->textsChanged();
}

// Builds the preview's content afresh from the store on each call. It gives nullopt when no type
// is chosen or its rows cannot be read, and the stored rows unchanged when no question is in the
// boxes.
std::optional<PreviewSource> QuestionEditorWindow::previewSource()
{
    PreviewSource source;
    source.type = m_editor.contractType();
    if (source.type.isEmpty())
        return std::nullopt;
    // The other questions as stored; the one in the boxes as it stands there.
    Result<QList<ContractTypeRow>> rows = contractTypeRows(m_store, source.type);
    if (!rows)
        return std::nullopt;
    source.rows = std::move(*rows);

    int forder = 0;
    bool inserted = false;
    // A question being added has no stored row yet, so it is inserted at its future place; a
    // selected one replaces the row with its Forder.
    if (m_editor.state() == QuestionEditor::State::Adding) {
        forder = m_editor.insertPosition();
        inserted = true;
    } else if (const int position = m_editor.selectedQuestion();
               position >= 0 && position < m_editor.questions().size()) {
        forder = m_editor.questions().at(position).forder;
    }
    if (forder <= 0)
        return source;
    // When another question comes into the boxes, the answer marked for the old one no longer
    // applies. While an answer's window is open its answer is kept. goToPassage() also relies on
    // m_editedForder to know which question is loaded.
    if (forder != m_editedForder) {
        m_editedForder = forder;
        if (!m_openAnswerText)
            m_editedAnswer = 0;
    }
    // A copy, so that text still being typed in the answer's window shows in the preview without
    // reaching the editor before it is accepted.
    QuestionRecord record = m_editor.record();
    if (m_openAnswerText)
        record.answerTexts[std::size_t(m_openAnswerText->first - 1)] = m_openAnswerText->second;
    source.rows = withQuestion(std::move(source.rows), forder, record, inserted);
    if (m_editedAnswer >= 1 && m_editedAnswer <= maxAnswers) {
        // Forder counts from 1 and the preview's rows from 0: answer 2 of the question with Forder
        // 3 is shown as row 2, answer 2.
        source.onShow = std::pair(forder - 1, m_editedAnswer);
        source.edited = PreviewPassage{PieceTag::ofAnswer(m_editedAnswer), forder - 1, 0, -1};
    }
    return source;
}

// Clicks on anything but an answer are ignored. The row counts from 0, so it is compared with
// m_editedForder - 1.
void QuestionEditorWindow::goToPassage(PieceTag tag, int row)
{
    if (tag.piece != Piece::Answer || tag.answer < 1 || tag.answer > maxAnswers)
        return;
    // Another question is loaded first, unless the one in the boxes has edits pending.
    if (row != m_editedForder - 1 || m_editor.state() == QuestionEditor::State::Adding) {
        // With edits pending the click does nothing, as loading another question would put them at
        // risk.
        if (m_editor.hasPendingEdit() || row < 0 || row >= m_editor.questions().size())
            return;
        showNotices(m_editor.selectQuestion(row));
        showEditorState();
    }
    QLineEdit* caption = m_captionBoxes[std::size_t(tag.answer - 1)];
    if (!caption->isEnabled())
        return;
    // Taking the focus sends FocusIn to eventFilter(), which makes this the answer that the
    // preview marks.
    caption->setFocus(Qt::MouseFocusReason);
    caption->end(false);
}

void QuestionEditorWindow::editAnswerText(int answer)
{
    const QuestionRecord& record = m_editor.record();
    // While the window is open the preview follows its text.
    m_editedAnswer = answer;
    m_openAnswerText = std::pair(answer, record.answerTexts[std::size_t(answer - 1)]);
    m_preview->textsChanged();
    // The leading :: is needed, since the member function of the same name hides the free one. The
    // call blocks until the answer's window closes, and the callback meanwhile passes each change
    // on to the preview.
    const std::optional<QString> text = ::editAnswerText(
        this, answer, record.answerTexts[std::size_t(answer - 1)], record.question,
        record.captions[std::size_t(answer - 1)], [this, answer](const QString& edited) {
            m_openAnswerText = std::pair(answer, edited);
            m_preview->textsChanged();
        });
    // Cleared before the state is shown again, so that the preview goes back to the editor's
    // record: the new text if one was returned, otherwise the old one.
    m_openAnswerText.reset();
    if (text)
        m_editor.updateText(answer, *text);
    showEditorState();
}

// Needed where the focus stays in the box, as when Enter triggers SAVE: no FocusOut comes then,
// and the outer spaces would be saved. The caller shows the editor's state afterwards.
void QuestionEditorWindow::finishFocusedCaption()
{
    for (int row = 0; row < maxAnswers; ++row) {
        if (m_captionBoxes[std::size_t(row)]->hasFocus())
            m_editor.finishCaption(row + 1);
    }
}

void QuestionEditorWindow::showNotices(const QuestionEditor::Notices& notices)
{
    for (const QuestionEditor::Notice& notice : notices) {
        const MessageIcon icon = notice.warning ? MessageIcon::Exclamation : MessageIcon::None;
        if (notice.failure)
            showFailure(m_ui, notice.text, *notice.failure, MessageButtons::Ok, icon);
        else
            m_ui.message(notice.text, MessageButtons::Ok, icon);
    }
}

void QuestionEditorWindow::addQuestion()
{
    // The beginning is used when the editor has nothing to ask, and when the user answers Yes; any
    // other answer puts the question after the selected one.
    auto place = QuestionEditor::AddPlace::Beginning;
    if (m_editor.asksWhereToAdd() &&
        m_ui.message(addWhereQuestion, MessageButtons::YesNo) != MessageResult::Yes)
        place = QuestionEditor::AddPlace::AfterSelected;
    m_editor.addQuestion(place);
    showEditorState();
    // Only after showEditorState(), which opens the box; a closed box would not take the focus.
    m_questionBox->setFocus();
}

void QuestionEditorWindow::save()
{
    finishFocusedCaption();
    const QuestionEditor::SaveResult saved = m_editor.save();
    showNotices(saved.notices);
    if (saved.outcome == QuestionEditor::SaveOutcome::ChangedElsewhere)
        reloadOrKeepEditing();
    showEditorState();
}

void QuestionEditorWindow::reloadOrKeepEditing()
{
    if (askAboutChangeElsewhere(m_ui, u"The contract type \"%1\""_s.arg(m_editor.contractType())) ==
        ChangedElsewhereChoice::Reload)
        showNotices(m_editor.reload());
}

void QuestionEditorWindow::deleteQuestion()
{
    switch (m_editor.checkDelete()) {
    case QuestionEditor::DeleteCheck::Unavailable:
        break;
    case QuestionEditor::DeleteCheck::NoSelection:
        showNotices({QuestionEditor::noSelectionNotice()});
        break;
    case QuestionEditor::DeleteCheck::Confirm:
        if (m_ui.message(deleteQuestionText, MessageButtons::YesNoDefaultNo, MessageIcon::Question,
                         deleteQuestionTitle) == MessageResult::Yes)
            showNotices(m_editor.deleteQuestion());
        break;
    }
    showEditorState();
}

void QuestionEditorWindow::exitOrCancel()
{
    const QuestionEditor::CloseResult result = m_editor.exitOrCancel();
    showNotices(result.notices);
    if (result.closes) {
        // close() goes through closeEvent(), which asks the editor again and shows the state, so
        // nothing more is done here.
        close();
        return;
    }
    showEditorState();
}

void QuestionEditorWindow::checkContractType()
{
    const std::optional<ContractFinding> finding =
        checkAndChooseFinding(m_store, m_ui, m_editor.contractType(), this);
    if (finding)
        goToFinding(*finding);
}

void QuestionEditorWindow::goToFinding(const ContractFinding& finding)
{
    if (finding.place == FindingPlace::OpeningText) {
        m_ui.message(u"The opening text is written in Modify contract body."_s);
        return;
    }
    // Everything else belongs to a question.
    const int position = finding.question - 1;
    // Findings count questions from 1. One without a question, or beyond the end of the list, is
    // passed over.
    if (position < 0 || position >= m_editor.questions().size())
        return;
    showNotices(m_editor.selectQuestion(position));
    showEditorState();
    // An answer's caption box, whose "!" button opens its text; otherwise the question box.
    const bool inAnswerText = finding.place == FindingPlace::AnswerText && finding.answer >= 1 &&
                              finding.answer <= maxAnswers;
    QLineEdit* box =
        inAnswerText ? m_captionBoxes[std::size_t(finding.answer - 1)] : m_questionBox;
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
    // A fault in an answer's text is mended in that text: it opens as "!" opens it.
    if (inAnswerText)
        editAnswerText(finding.answer);
}

// QDialog's own reject() would hide the window without a close event, and the question about a
// pending edit would be skipped.
void QuestionEditorWindow::reject()
{
    close();
}

void QuestionEditorWindow::closeEvent(QCloseEvent* event)
{
    // Without a pending edit there is nothing to ask, and Drop lets the editor close at once.
    auto answer = QuestionEditor::PendingEditAnswer::Drop;
    if (m_editor.hasPendingEdit()) {
        // Done before the message appears: the message takes the focus by activating another
        // window, which eventFilter() deliberately does not treat as leaving the box.
        finishFocusedCaption();
        switch (m_ui.message(saveBeforeClosingText, MessageButtons::YesNoCancel, MessageIcon::None,
                             saveBeforeClosingTitle)) {
        case MessageResult::Yes:
            answer = QuestionEditor::PendingEditAnswer::Save;
            break;
        case MessageResult::No:
            answer = QuestionEditor::PendingEditAnswer::Drop;
            break;
        // Cancel, or any result other than Yes and No, keeps the window open with the edit in it.
        default:
            answer = QuestionEditor::PendingEditAnswer::Stay;
            break;
        }
    }
    const QuestionEditor::CloseResult result = m_editor.close(answer);
    showNotices(result.notices);
    if (result.changedElsewhere)
        reloadOrKeepEditing();
    showEditorState();
    // The editor has the last word: even after Yes the window stays when the result does not allow
    // closing.
    if (!result.closes) {
        event->ignore();
        return;
    }
    event->accept();
    // Ends the loop of exec(). reject() would not do here, as it calls close() again.
    done(QDialog::Rejected);
}

bool QuestionEditorWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A caption box that loses the focus to another control of the window loses its outer
    // spaces; switching to another window or a menu leaves it as it is.
    // The caption box that takes the focus names the answer the preview shows and marks.
    if (event->type() == QEvent::FocusIn) {
        for (int row = 0; row < maxAnswers; ++row) {
            // The answer is not reset when the focus leaves, so the preview keeps its mark while
            // the user presses a button; returning to the same box causes no new layout.
            if (watched == m_captionBoxes[std::size_t(row)] && m_editedAnswer != row + 1 &&
                m_preview) {
                m_editedAnswer = row + 1;
                m_preview->textsChanged();
            }
        }
    }
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            for (int row = 0; row < maxAnswers; ++row) {
                // showEditorState() can take the focus from a box by disabling it. The m_showing
                // check keeps that from changing the caption and starting another refill in the
                // middle of the first.
                if (watched == m_captionBoxes[std::size_t(row)] && !m_showing) {
                    m_editor.finishCaption(row + 1);
                    showEditorState();
                }
            }
        }
    }
    // The events are only observed here; the boxes still receive them for their own focus
    // handling.
    return QDialog::eventFilter(watched, event);
}
