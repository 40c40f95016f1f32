#include "generation/QuestionDialog.h"

#include "common/AppContext.h"
#include "common/TwipsLayout.h"
#include "common/WindowPlacement.h"
#include "common/WrappingRadioButton.h"
#include "generation/GenerationState.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr int dialogWidthTwips = 7020;
constexpr int dialogHeightTwips = 4980;
constexpr int questionHeightTwips = 735;
// Heights of the seven answer options; the fifth is taller than the rest.
constexpr std::array<int, maxAnswers> optionHeightTwips = {435, 435, 435, 435, 555, 435, 435};
constexpr int okWidthTwips = 1215;
constexpr int cancelWidthTwips = 1455;
constexpr int buttonHeightTwips = 495;

} // namespace

QuestionDialog::QuestionDialog(AppContext& context, QWidget* parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(u"question1"_s);
    setWindowTitle(u"Question 0"_s);
    setWindowFlags(fixedDialogFlags);
    buildControls();

    const TwipsLayout twips(*this);
    m_minimumHeight = twips.vertical(dialogHeightTwips);
    // Wide enough for the answers at the program's font, never narrower than the designed size.
    setFixedWidth(qMax(twips.horizontal(dialogWidthTwips), 60 * fontMetrics().averageCharWidth()));
    fitHeight();
}

QuestionDialog::~QuestionDialog() = default;

void QuestionDialog::buildControls()
{
    const TwipsLayout twips(*this);

    m_questionLabel = new QLabel(this);
    m_questionLabel->setObjectName(u"lbl1"_s);
    // Question texts are shown as written, never read as markup.
    m_questionLabel->setTextFormat(Qt::PlainText);
    m_questionLabel->setWordWrap(true);
    m_questionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_questionLabel->setMinimumHeight(twips.vertical(questionHeightTwips));
    QFont questionFont = m_questionLabel->font();
    questionFont.setPointSizeF(9.75);
    questionFont.setBold(true);
    m_questionLabel->setFont(questionFont);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(twips.margins(120));
    layout->addWidget(m_questionLabel);

    for (int k = 1; k <= maxAnswers; ++k) {
        auto* option = new WrappingRadioButton(this);
        option->setObjectName(u"opt%1"_s.arg(k));
        // A hidden answer keeps its place: the others never move.
        QSizePolicy policy = option->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        option->setSizePolicy(policy);
        option->setMinimumHeight(twips.vertical(optionHeightTwips[std::size_t(k - 1)]));
        layout->addWidget(option);
        m_answerOptions << option;
        // Choosing an answer hands the focus to OK, so that Enter confirms it.
        connect(option, &QAbstractButton::clicked, this, [this] { m_okButton->setFocus(); });
    }
    layout->addStretch(1);
    layout->addSpacing(twips.vertical(60));

    m_okButton = new QPushButton(u"OK"_s, this);
    m_okButton->setObjectName(u"cmd1"_s);
    m_okButton->setDefault(true);
    m_okButton->setMinimumSize(twips.size(okWidthTwips, buttonHeightTwips));
    m_cancelButton = new QPushButton(u"Cancel"_s, this);
    m_cancelButton->setObjectName(u"cmdCancel"_s);
    m_cancelButton->setMinimumSize(twips.size(cancelWidthTwips, buttonHeightTwips));
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(twips.margins(120, 0, 0, 0));
    buttons->setSpacing(twips.horizontal(465));
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(m_okButton, &QPushButton::clicked, this, &QuestionDialog::confirm);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void QuestionDialog::setOwner(InterviewOwner* owner, GenerationState& state)
{
    m_owner = owner;
    m_interview.emplace(state);
}

void QuestionDialog::setAnswersToChoose(QList<std::optional<int>> answers)
{
    m_answersToChoose = std::move(answers);
}

int QuestionDialog::exec()
{
    if (!m_interview)
        return Rejected;
    if (m_answersToChoose)
        m_interview->setAnswersToChoose(*m_answersToChoose);
    m_interview->start(m_context.store());
    switch (m_interview->screen()) {
    case Interview::Screen::Finished:
        // A type without questions: nothing to ask, the contract follows at once.
        setResult(Accepted);
        return Accepted;
    case Interview::Screen::Cancelled:
        done(Rejected);
        return Rejected;
    case Interview::Screen::Identification:
    case Interview::Screen::Question:
        break;
    }
    showScreen();
    centreOnScreen(*this);
    return QDialog::exec();
}

void QuestionDialog::showScreen()
{
    setWindowTitle(u"Question %1"_s.arg(m_interview->questionNumber()));
    m_questionLabel->setText(m_interview->text());
    const bool question = m_interview->screen() == Interview::Screen::Question;
    for (int k = 1; k <= maxAnswers; ++k) {
        auto* option = static_cast<WrappingRadioButton*>(m_answerOptions.at(k - 1));
        const NullableText caption = m_interview->answer(k);
        if (caption)
            option->setCaption(*caption);
        option->setVisible(question && caption);
    }
    // The answer to choose (answer 1 in a new interview) is chosen and has the focus, so the
    // arrow keys choose another and Enter (OK is the default button) confirms. A question that
    // opens with none chosen waits for a choice: OK does nothing until then.
    if (question) {
        const std::optional<int> chosen = m_interview->answerToChoose();
        if (chosen) {
            m_answerOptions.at(*chosen - 1)->setChecked(true);
            m_answerOptions.at(*chosen - 1)->setFocus();
        } else {
            clearChoice();
            m_answerOptions.constFirst()->setFocus();
        }
    } else {
        m_okButton->setFocus();
    }
    fitHeight();
}

void QuestionDialog::fitHeight()
{
    // The designed height, or more when a long question or answer needs it.
    const int needed = heightForWidth(width());
    setFixedHeight(qMax(m_minimumHeight, needed));
}

void QuestionDialog::clearChoice()
{
    // A checked option of an exclusive set cannot be unchecked while the set is exclusive.
    for (QRadioButton* option : std::as_const(m_answerOptions)) {
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(true);
    }
}

int QuestionDialog::selectedAnswer() const
{
    for (int k = 1; k <= maxAnswers; ++k) {
        const QRadioButton* option = m_answerOptions.at(k - 1);
        if (option->isVisibleTo(this) && option->isChecked())
            return k;
    }
    return 0;
}

void QuestionDialog::confirm()
{
    if (!m_interview)
        return;
    const bool onQuestion = m_interview->screen() == Interview::Screen::Question;
    const int selected = onQuestion ? selectedAnswer() : 0;
    if (onQuestion && selected == 0)
        return;
    m_interview->ok(selected);
    switch (m_interview->screen()) {
    case Interview::Screen::Finished:
        done(Accepted);
        break;
    case Interview::Screen::Cancelled:
        done(Rejected);
        break;
    case Interview::Screen::Identification:
    case Interview::Screen::Question:
        showScreen();
        break;
    }
}

void QuestionDialog::done(int result)
{
    if (m_interview && !m_interview->isFinished()) {
        m_interview->cancel();
        if (m_owner)
            m_owner->interviewCancelled();
    }
    QDialog::done(result);
}

void QuestionDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    followWindowState();
}

void QuestionDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        followWindowState();
}

void QuestionDialog::followWindowState()
{
    if (!m_followingWindow)
        return;
    // Minimized together with the dialog and restored with it; a maximized window stays so.
    const Qt::WindowStates state = m_followingWindow->windowState();
    if (windowState() & Qt::WindowMinimized)
        m_followingWindow->setWindowState(state | Qt::WindowMinimized);
    else if (state & Qt::WindowMinimized)
        m_followingWindow->setWindowState(state & ~Qt::WindowMinimized);
}
