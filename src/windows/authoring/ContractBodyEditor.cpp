/*
 * Shows the body texts of one contract type in a page of boxes over the model m_pages, which holds
 * the texts and the pending edits. Typing goes through boxEdited() into the model; choosing a type
 * or paging first asks about pending edits, hands the answer to the model with the move, and ends
 * in showPage() or reportFailure(). Changes from other workstations arrive in followStoreChange().
 * The preview fetches its content through previewSource() and sends clicks back to goToPassage().
 * updateButtons() closes nearly every path, as it also tells the preview that the texts may have
 * changed.
 */
#include "authoring/ContractBodyEditor.h"

#include "authoring/ContractCheckDialog.h"
#include "authoring/PreviewPane.h"
#include "common/AppContext.h"
#include "common/FailureMessage.h"
#include "common/KeyboardRules.h"
#include "common/TwipsLayout.h"
#include "common/WindowPlacement.h"
#include "generation/Placeholders.h"
#include "store/ContractTypeTables.h"
#include "store/StoreFile.h"
#include "store/StoreWatcher.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString saveQuestion = u"This data has been changed.  Do you wish to save?"_s;
const QString saveQuestionTitle = u"Save?"_s;
const QString noMoreRowsText = u"Cannot move next, there are no more existing records."_s;

// The window is 8670 by 6345 twips with its frame, the client area 120 twips narrower and 405
// lower. Positions in twips within the client area; the controls keep the platform's margin of
// about 11 pixels (165 twips) from every edge.
constexpr int windowWidth = 8670;
constexpr int windowHeight = 6345;
// This gives a client area of 8550 by 5940 twips, and with the margin a right edge at 8370.
constexpr int clientWidth = windowWidth - 120;
constexpr int clientHeight = windowHeight - 405;
constexpr int margin = 180;
constexpr int rightEdge = clientWidth - margin;
constexpr int buttonHeight = 375;
constexpr int rightButtonWidth = 1215;
constexpr TwipsRect instructionRect{margin, 225, 4800, 285};
// Buttons on the right are placed back from the right edge: 8370 - 1215 puts Save, and EXIT below
// it, at 7155.
constexpr TwipsRect saveButtonRect{rightEdge - rightButtonWidth, margin, rightButtonWidth,
                                   buttonHeight};
// The note of a change at another workstation covers the instruction, up to the Save button.
constexpr TwipsRect changeNoteRect{margin, margin, saveButtonRect.left - 120 - margin, 465};
constexpr TwipsRect typeLabelRect{margin, 675, 1500, 285};
constexpr TwipsRect typeBoxRect{1740, 630, 3420, 345};
constexpr TwipsRect helpButtonRect{5220, 630, 345, 345};
constexpr TwipsRect checkButtonRect{5640, 630, 1200, buttonHeight};
// Above Check..., between the instruction and Save.
constexpr TwipsRect previewButtonRect{5640, margin, 1200, buttonHeight};
constexpr TwipsRect exitButtonRect{rightEdge - rightButtonWidth, 630, rightButtonWidth,
                                   buttonHeight};
// The four rows start at 1095, 2145, 3195 and 4245. The last box begins 270 below its label's top,
// at 4515, and ends at 5265, 120 twips above the bottom row at 5385. Any increase of rowHeight
// counts three times against that gap.
constexpr int firstLabelTop = 1095;
constexpr int rowHeight = 1050; // a label, its box and the space below
constexpr int labelHeight = 255;
constexpr int boxHeight = 750;
constexpr int boxWidth = rightEdge - margin;
constexpr int bottomRowTop = clientHeight - margin - buttonHeight;
constexpr int pageButtonWidth = 1695;
constexpr TwipsRect nextPageButtonRect{rightEdge - pageButtonWidth, bottomRowTop, pageButtonWidth,
                                       buttonHeight};
// The bottom row is worked out from right to left with gaps of 120: Next Page at 6675, Previous
// Page at 4860, which leaves the keys hint a width of 4560.
constexpr TwipsRect previousPageButtonRect{nextPageButtonRect.left - 120 - pageButtonWidth,
                                           bottomRowTop, pageButtonWidth, buttonHeight};
constexpr TwipsRect keysHintRect{margin, bottomRowTop, previousPageButtonRect.left - 120 - margin,
                                 buttonHeight};

// What the opening row's box says while it is empty.
const QString openingTextPlaceholder =
    u"Opening text: it starts every contract of this type, before the first question."_s;

// Returns the control it was given, so that it can wrap the call that creates it.
template <typename Control> Control* bold(Control* control)
{
    QFont font = control->font();
    font.setBold(true);
    control->setFont(font);
    return control;
}

// The text of a box as the user typed it: paragraph and line separators become line feeds, every
// other character (non-breaking spaces and tabs among them) stays as it is.
QString boxText(const QPlainTextEdit& box)
{
    // One character replaces one character, so offsets in the result equal cursor positions in the
    // box; goToFinding() counts positions in the box's document.
    QString text = box.document()->toRawText();
    for (QChar& c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u'\n';
    }
    return text;
}

// A box with a row takes text on the window's background; a box without one is disabled and
// has the light grey of a scroll bar's track, the style's Midlight.
void setBoxActive(QPlainTextEdit& box, bool active)
{
    box.setEnabled(active);
    QPalette palette = box.palette();
    // The colours come from the style, not from the box's own palette, whose Base an earlier call
    // has already overwritten.
    const QPalette standard = box.style()->standardPalette();
    const QColor background = active ? standard.color(QPalette::Active, QPalette::Base)
                                     : standard.color(QPalette::Midlight);
    // All three groups get the same colour, so that the box does not change its look when the
    // window loses the focus or the box is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, background);
    box.setPalette(palette);
}

} // namespace

// The order matters: the boxes must exist before the event filter is installed on them, and the
// preview before the first page is shown, because showPage() notifies it through updateButtons().
ContractBodyEditor::ContractBodyEditor(AppContext& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_pages(context.store())
{
    setObjectName(u"modifyContracts"_s);
    setWindowTitle(u"Modify contracts"_s);
    setWindowFlags(fixedDialogFlags);
    buildControls();
    TwipsLayout(*this).fixWindowSize(clientWidth, clientHeight);

    m_preview = new PreviewPane(context.store(), *this);
    m_preview->setToday(context.today());
    // The preview calls this whenever it needs content, so it gets the model's state at that
    // moment and not a copy made earlier.
    m_preview->setSource([this] { return previewSource(); });
    connect(m_preview, &PreviewPane::passageClicked, this, &ContractBodyEditor::goToPassage);
    for (QPlainTextEdit* box : m_boxes)
        box->installEventFilter(this);
    m_preview->attach({clientWidth, clientHeight}, m_previewButton);
    centreOnScreen(*this);

    fillContractTypes();
    // With this window as the receiver, Qt ends the connection when the editor is destroyed, so
    // the watcher cannot call into a window that has gone.
    connect(&context.storeWatcher(), &StoreWatcher::contractTypeChanged, this,
            &ContractBodyEditor::followStoreChange);
}

int ContractBodyEditor::showModal(AppContext& context, QWidget* parent)
{
    ContractBodyEditor editor(context, parent);
    return editor.exec();
}

// The constructor has already opened the first contract type; this moves on to the wanted type and
// row before the window is run.
int ContractBodyEditor::showModalAt(AppContext& context, QWidget* parent, const QString& type,
                                    int row, qsizetype position, qsizetype length)
{
    ContractBodyEditor editor(context, parent);
    const int index = editor.m_typeBox->findText(type, Qt::MatchFixedString);
    // findText() with MatchFixedString ignores case, so the comparison does too. When the wanted
    // type is already on show, it is not read a second time.
    if (index >= 0 && editor.m_pages.type().compare(type, Qt::CaseInsensitive) != 0) {
        editor.m_typeBox->setCurrentIndex(index);
        // Setting the index in code does not emit activated(), so the type has to be chosen
        // explicitly.
        editor.chooseType(index);
    }
    ContractFinding place;
    // The row is expressed as a finding so that goToFinding() does the paging and selecting: row 0
    // becomes the opening text, row 3 the text after question 3.
    place.place = row == 0 ? FindingPlace::OpeningText : FindingPlace::BodyAfterQuestion;
    place.question = row;
    place.position = position;
    place.length = length;
    editor.goToFinding(place);
    return editor.exec();
}

void ContractBodyEditor::buildControls()
{
    const TwipsLayout layout(*this);
    bold(layout.add<QLabel>(u"Label1"_s, instructionRect, u"Enter the changes you wish to make"_s));
    m_changeNote = layout.add<QLabel>(u"lblChangeNote"_s, changeNoteRect);
    m_changeNote->setWordWrap(true);
    m_changeNote->setAutoFillBackground(true);
    m_changeNote->setBackgroundRole(QPalette::ToolTipBase);
    m_changeNote->setForegroundRole(QPalette::ToolTipText);
    m_changeNote->hide();
    m_saveButton = bold(layout.add<QPushButton>(u"cmdOk"_s, saveButtonRect, u"Save"_s));
    bold(layout.add<QLabel>(u"Label6"_s, typeLabelRect, u"Contract Type"_s));
    m_typeBox = layout.add<QComboBox>(u"cmbcontract"_s, typeBoxRect);
    m_helpButton = layout.add<QPushButton>(u"Command1"_s, helpButtonRect, u"?"_s);
    m_checkButton = layout.add<QPushButton>(u"cmdCheck"_s, checkButtonRect, u"Check..."_s);
    m_previewButton = layout.add<QPushButton>(u"cmdPreview"_s, previewButtonRect, u"Preview"_s);
    m_exitButton = bold(layout.add<QPushButton>(u"cmdExit"_s, exitButtonRect, u"EXIT"_s));
    // Control names run from 1 for the boxes and from 2 for the labels, so the first row is Label2
    // with Text1 and the fourth Label5 with Text4.
    for (int k = 0; k < bodyRowsPerPage; ++k) {
        const int top = firstLabelTop + k * rowHeight;
        m_labels[k] =
            layout.add<QLabel>(u"Label%1"_s.arg(k + 2), {margin, top, boxWidth, labelHeight});
        m_boxes[k] = layout.add<QPlainTextEdit>(
            u"Text%1"_s.arg(k + 1), {margin, top + labelHeight + 15, boxWidth, boxHeight});
        m_boxes[k]->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        useContractTextKeys(*m_boxes[k]);
        // The lambda keeps its own copy of k, which tells boxEdited() which box was changed.
        connect(m_boxes[k], &QPlainTextEdit::textChanged, this, [this, k] { boxEdited(k); });
    }
    m_previousPageButton =
        bold(layout.add<QPushButton>(u"cmdprevious"_s, previousPageButtonRect, u"Previous Page"_s));
    m_nextPageButton =
        bold(layout.add<QPushButton>(u"cmdnext"_s, nextPageButtonRect, u"Next Page"_s));
    auto* keysHint = layout.add<QLabel>(u"lblKeys"_s, keysHintRect, contractTextKeysHint);
    keysHint->setWordWrap(true);

    // Enter starts a new line in a box and presses a button that has the focus; elsewhere it
    // does nothing. Ctrl+S saves.
    m_saveButton->setDefault(true);
    m_saveButton->setShortcut(QKeySequence::Save);
    pressFocusedButtonOnEnter(*this);
    showWholeTypeName(*m_typeBox);

    // Type with its help and check, texts, paging, then Save and EXIT.
    QWidget* order[] = {m_typeBox,        m_helpButton, m_checkButton, m_boxes[0],
                        m_boxes[1],       m_boxes[2],   m_boxes[3],    m_previousPageButton,
                        m_nextPageButton, m_saveButton, m_exitButton};
    // setTabOrder() places the second widget after the first, so the pairs have to be linked from
    // front to back.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // activated() reports only the user's own choice. The index can therefore be set in code, as
    // followStoreChange() and a refused chooseType() do, without asking about edits again.
    connect(m_typeBox, &QComboBox::activated, this, &ContractBodyEditor::chooseType);
    connect(m_saveButton, &QPushButton::clicked, this, &ContractBodyEditor::save);
    // close() reaches reject() through QDialog's close event, so EXIT asks about pending edits
    // just as Escape does.
    connect(m_exitButton, &QPushButton::clicked, this, &QWidget::close);
    connect(m_helpButton, &QPushButton::clicked, this, &ContractBodyEditor::showHelp);
    connect(m_checkButton, &QPushButton::clicked, this, &ContractBodyEditor::checkContractType);
    connect(m_nextPageButton, &QPushButton::clicked, this, &ContractBodyEditor::nextPage);
    connect(m_previousPageButton, &QPushButton::clicked, this, &ContractBodyEditor::previousPage);
}

void ContractBodyEditor::fillContractTypes()
{
    const Result<QStringList> types = listContractTypes(m_context.store());
    if (types)
        m_typeBox->addItems(*types);
    m_typeBox->setEnabled(m_typeBox->count() > 0);
    // Covers both a store without types and a failed read. The empty page is shown first, so the
    // window is in a settled state while the message is open.
    if (m_typeBox->count() == 0) {
        showPage();
        if (!types) {
            showFailure(m_context.ui(), u"The contract types could not be read."_s,
                        types.failure());
        }
        return;
    }
    m_typeBox->setCurrentIndex(0);
    chooseType(0);
}

void ContractBodyEditor::followStoreChange(const QString& type)
{
    // If the list cannot be read, the type box keeps its present entries and the change to the
    // texts is still followed.
    if (const Result<QStringList> types = listContractTypes(m_context.store()); types) {
        QStringList listed;
        for (int i = 0; i < m_typeBox->count(); ++i)
            listed << m_typeBox->itemText(i);
        // The list is rebuilt only if it differs, which leaves the box undisturbed when just the
        // rows of a type changed.
        if (listed != *types) {
            m_typeBox->clear();
            m_typeBox->addItems(*types);
            // clear() loses the selection, so it is looked up again by name. A type no longer
            // listed gives -1, which leaves the box without a selection.
            m_typeBox->setCurrentIndex(m_typeBox->findText(m_pages.type(), Qt::MatchFixedString));
            m_typeBox->setEnabled(m_typeBox->count() > 0);
        }
    }
    // Copied before the model takes in the change, so that the note names the type that was on
    // show until now.
    const QString shown = m_pages.type();
    switch (m_pages.followStoreChange(type)) {
    case OutsideChange::None:
        return;
    case OutsideChange::Changed:
        // With pending edits the boxes are left alone and only the note appears; the choice
        // between reloading and keeping the edits comes later, in reportFailure(), when a save is
        // refused.
        if (m_pages.isChanged()) {
            m_changeNote->setText(
                u"The contract type \"%1\" was changed at another workstation while you were "
                "editing. Saving will offer to reload it."_s.arg(shown));
        } else {
            showPage();
            m_changeNote->setText(u"The contract type \"%1\" was changed at another workstation; "
                                  "its texts are shown as they are now."_s.arg(shown));
        }
        break;
    case OutsideChange::Deleted:
        m_changeNote->setText(
            u"The contract type \"%1\" was deleted at another workstation. "
            "Nothing can be saved to it any more; choose another type."_s.arg(shown));
        break;
    }
    // Must follow the switch, because showPage() hides the note.
    m_changeNote->show();
    // Only the branch without pending edits went through showPage(); the others need their buttons
    // brought up to date here, above all after a deletion, which disables Save.
    updateButtons();
}

void ContractBodyEditor::chooseType(int index)
{
    // Yes and No are the only buttons offered here, so there is no way to stay on the old type.
    // Should no answer come back all the same, the edits are dropped.
    const std::optional<PendingEdits> pending = askAboutEdits(MessageButtons::YesNo);
    const Result<void> chosen =
        m_pages.chooseType(m_typeBox->itemText(index), pending.value_or(PendingEdits::Drop));
    if (!chosen) {
        // A refused save leaves the page, and so its type, on show.
        m_typeBox->setCurrentIndex(m_typeBox->findText(m_pages.type(), Qt::MatchExactly));
        reportFailure(chosen.failure());
        return;
    }
    showPage();
}

void ContractBodyEditor::nextPage()
{
    const std::optional<PendingEdits> pending = askAboutEdits(MessageButtons::YesNo);
    const Result<PageMove> moved = m_pages.nextPage(pending.value_or(PendingEdits::Drop));
    if (!moved) {
        reportFailure(moved.failure());
        return;
    }
    // Done even if there were no further rows: the edits may have been saved or dropped by then,
    // and boxes and buttons should match the model before the message opens.
    showPage();
    if (*moved == PageMove::NoMoreRows)
        m_context.ui().message(noMoreRowsText, MessageButtons::Ok, MessageIcon::Exclamation);
}

void ContractBodyEditor::previousPage()
{
    const std::optional<PendingEdits> pending = askAboutEdits(MessageButtons::YesNo);
    const Result<void> moved = m_pages.previousPage(pending.value_or(PendingEdits::Drop));
    if (!moved) {
        reportFailure(moved.failure());
        return;
    }
    showPage();
}

void ContractBodyEditor::save()
{
    // Without pending edits there is nothing to write, so the store is not touched.
    if (!m_pages.isChanged())
        return;
    if (const Result<void> saved = m_pages.save(); !saved) {
        reportFailure(saved.failure());
        return;
    }
    // The boxes already show what was saved, so only the buttons change and the cursor stays where
    // it was.
    updateButtons();
}

void ContractBodyEditor::reject()
{
    // The only place that offers Cancel, since leaving the window is the one step here that the
    // user can take back.
    const std::optional<PendingEdits> pending = askAboutEdits(MessageButtons::YesNoCancel);
    if (!pending)
        return;
    // A failed save returns before QDialog::reject(), so the window stays open with the edits in
    // it.
    if (*pending == PendingEdits::Save) {
        if (const Result<void> saved = m_pages.save(); !saved) {
            reportFailure(saved.failure());
            return;
        }
    }
    QDialog::reject();
}

void ContractBodyEditor::showHelp()
{
    m_context.ui().message(placeholderHelpText(), MessageButtons::Ok, MessageIcon::None,
                           placeholderHelpTitle);
}

void ContractBodyEditor::checkContractType()
{
    // No finding comes back when none was chosen, and the page on show then stays as it is.
    const std::optional<ContractFinding> finding =
        checkAndChooseFinding(m_context.store(), m_context.ui(), m_pages.type(), this);
    if (finding)
        goToFinding(*finding);
}

void ContractBodyEditor::goToFinding(const ContractFinding& finding)
{
    // The body text meant, or the one after the question the finding is about.
    const int row = finding.place == FindingPlace::OpeningText ? 0 : finding.question;
    // Rows count from 0 and pages from 1. With four rows to a page, row 5 gives 5 / 4 + 1 = page
    // 2, and is the second box there if that page starts at position 4.
    const int page = row / bodyRowsPerPage + 1;
    // Check... is offered only without pending edits, so moving drops nothing.
    while (m_pages.pageNumber() < page && m_pages.hasNextPage()) {
        const Result<PageMove> moved = m_pages.nextPage(PendingEdits::Drop);
        if (!moved) {
            reportFailure(moved.failure());
            return;
        }
    }
    while (m_pages.pageNumber() > page) {
        if (const Result<void> moved = m_pages.previousPage(PendingEdits::Drop); !moved) {
            reportFailure(moved.failure());
            return;
        }
    }
    showPage();
    const int box = row - m_pages.firstPosition();
    // The row may lie beyond the type's last one. The page reached is then shown, but no box takes
    // the cursor.
    if (box < 0 || box >= m_pages.rowCount())
        return;
    QPlainTextEdit* edit = m_boxes[box];
    // Taking the focus also passes through eventFilter(), which makes this the box that the
    // preview marks.
    edit->setFocus(Qt::OtherFocusReason);
    QTextCursor cursor = edit->textCursor();
    // For other kinds of finding the position does not refer to this text, so the cursor just goes
    // to the start.
    const bool inThisText = finding.place == FindingPlace::OpeningText ||
                            finding.place == FindingPlace::BodyAfterQuestion;
    // characterCount() includes the final paragraph separator that every document has: "abc"
    // counts 4 and has length 3.
    const int length = int(edit->document()->characterCount()) - 1;
    if (inThisText && finding.position >= 0 && finding.position <= length) {
        cursor.setPosition(int(finding.position));
        // The first setPosition() sets the anchor and this one extends the selection from it, cut
        // at the end of the text. In a text of 10 characters, position 8 with length 5 selects
        // from 8 to 10.
        cursor.setPosition(int(std::min<qsizetype>(finding.position + finding.length, length)),
                           QTextCursor::KeepAnchor);
    } else {
        cursor.movePosition(QTextCursor::Start);
    }
    edit->setTextCursor(cursor);
    edit->ensureCursorVisible();
}

void ContractBodyEditor::boxEdited(int box)
{
    // Filling a box in showPage() emits textChanged() as typing does; without the flag, a page
    // just read would be passed back to the model as the user's edit. Boxes without a row have
    // nothing in the model to write to.
    if (m_loading || box >= m_pages.rowCount())
        return;
    m_pages.setText(box, boxText(*m_boxes[box]));
    updateButtons();
}

std::optional<PendingEdits> ContractBodyEditor::askAboutEdits(MessageButtons buttons)
{
    // With nothing pending, Drop loses nothing, and callers can pass it on without a case of their
    // own.
    if (!m_pages.isChanged())
        return PendingEdits::Drop;
    switch (
        m_context.ui().message(saveQuestion, buttons, MessageIcon::Question, saveQuestionTitle)) {
    case MessageResult::Yes:
        return PendingEdits::Save;
    case MessageResult::Cancel:
        return std::nullopt;
    // No ends up here, as does any result other than Yes and Cancel.
    default:
        return PendingEdits::Drop;
    }
}

// Pending edits tell the cases apart: while there are some, the boxes must not be refilled without
// the user's consent; when there are none, the model's state can simply be shown.
void ContractBodyEditor::reportFailure(const Failure& failure)
{
    if (failure.isChangedElsewhere() && m_pages.isChanged()) {
        // Another workstation changed the rows on show: saving over them would undo its change,
        // and trying again cannot succeed. The user reloads, or keeps the edits to copy them.
        if (askAboutChangeElsewhere(m_context.ui(),
                                    u"The contract type \"%1\""_s.arg(m_pages.type())) ==
            ChangedElsewhereChoice::KeepEditing) {
            // The boxes are not refilled, so the typed text remains there to be copied.
            updateButtons();
            return;
        }
        if (const Result<void> reloaded = m_pages.reload(); !reloaded) {
            // A failed reload goes through the same choice again, judged by the state the model is
            // in after it.
            reportFailure(reloaded.failure());
            return;
        }
        showPage();
        return;
    }
    if (m_pages.isChanged()) {
        // The boxes keep what the user typed, and Save stays ready for another try.
        showFailure(m_context.ui(),
                    u"The changes could not be saved. They are still on show, so you can try "
                    "again."_s,
                    failure);
        updateButtons();
        return;
    }
    // The boxes are brought in line with the model before the message opens, so they do not show
    // texts of another page behind it.
    showPage();
    showFailure(m_context.ui(), u"The body texts of '%1' could not be read."_s.arg(m_pages.type()),
                failure);
}

void ContractBodyEditor::showPage()
{
    // Texts read afresh are the store's own: no change elsewhere to tell of, unless the type on
    // show is gone.
    if (!m_pages.typeDeleted())
        m_changeNote->hide();
    // Has to be set before the first setPlainText() and cleared after the last. An early return in
    // between would leave it set, and typing would no longer reach the model.
    m_loading = true;
    for (int k = 0; k < bodyRowsPerPage; ++k) {
        // A page can have fewer rows than boxes; the remaining boxes are emptied and disabled, so
        // nothing of the previous page stays visible.
        const bool hasRow = k < m_pages.rowCount();
        m_labels[k]->setText(hasRow ? m_pages.label(k) : QString());
        m_boxes[k]->setPlainText(hasRow ? m_pages.text(k) : QString());
        // Only position 0, the first box of the first page, holds the opening text. The hint is
        // cleared elsewhere because the same boxes serve all pages.
        m_boxes[k]->setPlaceholderText(
            hasRow && m_pages.firstPosition() + k == 0 ? openingTextPlaceholder : QString());
        setBoxActive(*m_boxes[k], hasRow);
    }
    m_loading = false;
    updateButtons();
}

void ContractBodyEditor::updateButtons()
{
    // A type deleted at another workstation has nothing more to save, page through or check.
    const bool typeThere = !m_pages.typeDeleted();
    m_saveButton->setEnabled(m_pages.isChanged() && typeThere);
    m_previousPageButton->setEnabled(m_pages.hasPreviousPage() && typeThere);
    m_nextPageButton->setEnabled(m_pages.hasNextPage() && typeThere);
    // The check reads the type as stored, so it waits while edits are pending.
    m_checkButton->setEnabled(!m_pages.type().isEmpty() && !m_pages.isChanged() && typeThere);
    // This is how the preview learns of typing, paging and reloading. A new path that alters the
    // texts has to end here too, or the preview falls behind.
    if (m_preview)
        m_preview->textsChanged();
}

bool ContractBodyEditor::eventFilter(QObject* watched, QEvent* event)
{
    // The box that takes the focus is the text the preview marks.
    if (event->type() == QEvent::FocusIn) {
        for (int k = 0; k < bodyRowsPerPage; ++k) {
            // Coming back to the box that was last in use changes nothing, so the preview is not
            // notified again.
            if (watched == m_boxes[k] && m_editedBox != k && m_preview) {
                m_editedBox = k;
                m_preview->textsChanged();
            }
        }
    }
    // The event is passed on, so the box still handles its own focus.
    return QDialog::eventFilter(watched, event);
}

// Joins the type's rows as stored with the model's texts for the page on show. Other pages need no
// such step, because moving away from a page saves or drops its edits.
std::optional<PreviewSource> ContractBodyEditor::previewSource()
{
    PreviewSource source;
    source.type = m_pages.type();
    if (source.type.isEmpty())
        return std::nullopt;
    Result<QList<ContractTypeRow>> rows = contractTypeRows(m_context.store(), source.type);
    // A failed read yields no source and no message; the preview asks too often for a message each
    // time.
    if (!rows)
        return std::nullopt;
    QStringList texts;
    // boxEdited() passes on each change, so these texts include edits that are not saved yet.
    for (qsizetype k = 0; k < m_pages.rowCount(); ++k)
        texts << m_pages.text(k);
    source.rows = withBodyTexts(std::move(*rows), m_pages.firstPosition(), texts);
    // m_editedBox is a place on the page and survives paging, so after a move the mark goes to the
    // new page's text in the same box. The check covers pages with fewer rows, and -1 before any
    // box had the focus.
    if (m_editedBox >= 0 && m_editedBox < m_pages.rowCount())
        source.edited = bodyPassage(m_pages.firstPosition() + m_editedBox);
    return source;
}

void ContractBodyEditor::goToPassage(PieceTag tag, int row)
{
    // Answer texts have no box in this window.
    if (tag.piece == Piece::Answer)
        return;
    // Position 0 is the opening text, so the text after the question in row 0 is at position 1. On
    // a page that starts at position 4, row 4 is position 5 and so box 1.
    const int box = (tag.piece == Piece::Opening ? 0 : row + 1) - m_pages.firstPosition();
    // The text clicked is on another page. A click does not turn pages, so pending edits are never
    // put in question by it.
    if (box < 0 || box >= m_pages.rowCount())
        return;
    m_boxes[box]->setFocus(Qt::MouseFocusReason);
}
