#include "authoring/QuestionEditorWindow.h"

#include "authoring/AnswerTextWindow.h"
#include "authoring/ContractCheckDialog.h"
#include "common/AppContext.h"
#include "common/TwipsLayout.h"
#include "common/UiServices.h"
#include "common/WindowPlacement.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Places in the window's client area, in twips.
constexpr int clientWidth = 6600;
constexpr int clientHeight = 5880;

constexpr TwipsRect instructionRect{120, 60, 6360, 255};
constexpr TwipsRect answerTextHintRect{120, 315, 6360, 255};
constexpr TwipsRect typeLabelRect{120, 660, 1500, 255};
constexpr TwipsRect typeRect{1680, 615, 3660, 315};
constexpr TwipsRect checkButtonRect{5400, 600, 1080, 345};
constexpr TwipsRect questionListLabelRect{120, 1020, 3000, 255};
constexpr TwipsRect questionListRect{120, 1275, 6360, 1260};
constexpr TwipsRect questionLabelRect{120, 2670, 900, 255};
constexpr TwipsRect questionRect{1080, 2625, 5400, 315};
constexpr int firstAnswerTop = 3030;
constexpr int answerStep = 345;
constexpr int buttonsTop = 5475;
constexpr int buttonWidth = 1500;
constexpr int buttonStep = 1620;

TwipsRect answerLabelRect(int row)
{
    return {720, firstAnswerTop + row * answerStep + 30, 300, 255};
}

TwipsRect captionRect(int row)
{
    return {1080, firstAnswerTop + row * answerStep, 4920, 300};
}

TwipsRect answerButtonRect(int row)
{
    return {6060, firstAnswerTop + row * answerStep, 420, 300};
}

TwipsRect bottomButtonRect(int column)
{
    return {120 + column * buttonStep, buttonsTop, buttonWidth, 375};
}

QPushButton* button(const TwipsLayout& twips, const QString& name, const QString& caption,
                    const TwipsRect& rect)
{
    auto* push = twips.add<QPushButton>(name, rect, caption);
    push->setAutoDefault(false);
    return push;
}

// An open box has the background of a text field; a closed one the grey of the window around it.
void showBoxOpen(QLineEdit* box, bool open)
{
    box->setEnabled(open);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, open
                                         ? box->style()->standardPalette().color(QPalette::Base)
                                         : box->style()->standardPalette().color(QPalette::Button));
    box->setPalette(palette);
}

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
    buildControls();
    TwipsLayout(*this).fixWindowSize(clientWidth, clientHeight);
    centreOnScreen(*this);

    showNotices(m_editor.open());
    showEditorState();
}

void QuestionEditorWindow::showModal(AppContext& context, QWidget* parent)
{
    QuestionEditorWindow window(context.store(), context.ui(), parent);
    window.exec();
}

void QuestionEditorWindow::buildControls()
{
    // Created in tab order, top to bottom.
    const TwipsLayout twips(*this);
    twips.add<QLabel>(u"Label1"_s, instructionRect,
                      u"Modify the questions as you want them to appear"_s);
    twips.add<QLabel>(u"Label12"_s, answerTextHintRect,
                      u"Click !-boxes to modify the contract text for each answer"_s);
    twips.add<QLabel>(u"Label2"_s, typeLabelRect, u"Type of contract"_s);
    m_typeBox = twips.add<QComboBox>(u"cmbcontract"_s, typeRect);
    m_checkButton = button(twips, u"cmdCheck"_s, u"Check..."_s, checkButtonRect);
    twips.add<QLabel>(u"Label3"_s, questionListLabelRect, u"Contract Questions"_s);
    m_questionList = twips.add<QListWidget>(u"lstquest"_s, questionListRect);
    m_questionList->setSelectionMode(QAbstractItemView::SingleSelection);
    twips.add<QLabel>(u"Label11"_s, questionLabelRect, u"Question"_s);
    m_questionBox = twips.add<QLineEdit>(u"Text1"_s, questionRect);
    for (int row = 0; row < maxAnswers; ++row) {
        const int answer = row + 1;
        auto* number = twips.add<QLabel>(u"Label%1"_s.arg(answer + 3), answerLabelRect(row),
                                         QString::number(answer));
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QLineEdit* caption = twips.add<QLineEdit>(u"txt%1"_s.arg(answer), captionRect(row));
        caption->installEventFilter(this);
        m_captionBoxes[std::size_t(row)] = caption;
        m_answerTextButtons[std::size_t(row)] =
            button(twips, u"cmd%1"_s.arg(answer), u"!"_s, answerButtonRect(row));
    }
    m_addButton = button(twips, u"cmdAdd"_s, u"Add Question"_s, bottomButtonRect(0));
    m_saveButton = button(twips, u"cmdSave"_s, u"SAVE"_s, bottomButtonRect(1));
    m_deleteButton = button(twips, u"cmdDelete"_s, u"Delete Question"_s, bottomButtonRect(2));
    m_exitButton = button(twips, u"cmdExit"_s, u"EXIT"_s, bottomButtonRect(3));
    // Enter in a box saves while there is something to save.
    m_saveButton->setDefault(true);

    connect(m_typeBox, &QComboBox::activated, this, [this](int index) {
        showNotices(m_editor.chooseContractType(index));
        showEditorState();
    });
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

void QuestionEditorWindow::showEditorState()
{
    const bool wasShowing = m_showing;
    m_showing = true;

    if (m_typeBox->count() != m_editor.contractTypes().size()) {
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

    m_showing = wasShowing;
}

void QuestionEditorWindow::editAnswerText(int answer)
{
    const std::optional<QString> text =
        ::editAnswerText(this, answer, m_editor.record().answerTexts[std::size_t(answer - 1)]);
    if (text)
        m_editor.updateText(answer, *text);
    showEditorState();
}

void QuestionEditorWindow::finishFocusedCaption()
{
    for (int row = 0; row < maxAnswers; ++row) {
        if (m_captionBoxes[std::size_t(row)]->hasFocus())
            m_editor.finishCaption(row + 1);
    }
}

void QuestionEditorWindow::showNotices(const QuestionEditor::Notices& notices)
{
    for (const QuestionEditor::Notice& notice : notices)
        m_ui.message(notice.text, MessageButtons::Ok,
                     notice.warning ? MessageIcon::Exclamation : MessageIcon::None);
}

void QuestionEditorWindow::addQuestion()
{
    auto place = QuestionEditor::AddPlace::Beginning;
    if (m_editor.asksWhereToAdd() &&
        m_ui.message(addWhereQuestion, MessageButtons::YesNo) != MessageResult::Yes)
        place = QuestionEditor::AddPlace::AfterSelected;
    m_editor.addQuestion(place);
    showEditorState();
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

void QuestionEditorWindow::reject()
{
    m_exitButton->click();
}

void QuestionEditorWindow::closeEvent(QCloseEvent* event)
{
    auto answer = QuestionEditor::PendingEditAnswer::Drop;
    if (m_editor.hasPendingEdit()) {
        finishFocusedCaption();
        switch (m_ui.message(saveBeforeClosingText, MessageButtons::YesNoCancel, MessageIcon::None,
                             saveBeforeClosingTitle)) {
        case MessageResult::Yes:
            answer = QuestionEditor::PendingEditAnswer::Save;
            break;
        case MessageResult::No:
            answer = QuestionEditor::PendingEditAnswer::Drop;
            break;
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
    if (!result.closes) {
        event->ignore();
        return;
    }
    event->accept();
    done(QDialog::Rejected);
}

bool QuestionEditorWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A caption box that loses the focus to another control of the window loses its outer
    // spaces; switching to another window or a menu leaves it as it is.
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            for (int row = 0; row < maxAnswers; ++row) {
                if (watched == m_captionBoxes[std::size_t(row)] && !m_showing) {
                    m_editor.finishCaption(row + 1);
                    showEditorState();
                }
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
