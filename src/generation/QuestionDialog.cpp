/*
 * Asks the questions of one contract and stores the course of the answers in an Interview.
 * setOwner() must come first, as it creates the interview; exec() then starts it and showScreen()
 * displays its current screen. Each OK goes through confirm(), which passes the answer on and
 * shows the next screen or closes the dialog. Leaving early ends in done(), which cancels the
 * interview and tells the owner. The same controls serve each screen, so texts, visibility and
 * height are set anew every time.
 */
#include "generation/QuestionDialog.h"

#include "generation/GenerationState.h"
#include "shell/TwipsLayout.h"
#include "shell/WindowPlacement.h"
#include "shell/WrappingRadioButton.h"
#include "store/AppContext.h"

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
    // A fixed frame with a close box only.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The order matters: the controls give the layout that fitHeight() measures, and that method
    // also needs m_minimumHeight and the final width.
    buildControls();

    const TwipsLayout twips(*this);
    m_minimumHeight = twips.vertical(dialogHeightTwips);
    // Wide enough for the answers at the program's font, never narrower than the original size.
    setFixedWidth(qMax(twips.horizontal(dialogWidthTwips), 60 * fontMetrics().averageCharWidth()));
    fitHeight();
}

QuestionDialog::~QuestionDialog() = default;

void QuestionDialog::buildControls()
{
    const TwipsLayout twips(*this);

    m_lbl1 = new QLabel(this);
    m_lbl1->setObjectName(u"lbl1"_s);
    // Question texts are shown as written, never read as markup.
    m_lbl1->setTextFormat(Qt::PlainText);
    m_lbl1->setWordWrap(true);
    m_lbl1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lbl1->setMinimumHeight(twips.vertical(questionHeightTwips));
    QFont questionFont = m_lbl1->font();
    questionFont.setPointSizeF(9.75);
    questionFont.setBold(true);
    m_lbl1->setFont(questionFont);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(twips.margins(120));
    layout->addWidget(m_lbl1);

    for (int k = 1; k <= maxAnswers; ++k) {
        // The options share one parent, so checking one clears the others. showScreen() relies on
        // the exact type created here when it casts the list's entries back.
        auto* option = new WrappingRadioButton(this);
        option->setObjectName(u"opt%1"_s.arg(k));
        // A hidden answer keeps its place: the others never move.
        QSizePolicy policy = option->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        option->setSizePolicy(policy);
        // Answers count from 1, but the table and m_options count from 0; answer 5 uses entry 4,
        // the taller one.
        option->setMinimumHeight(twips.vertical(optionHeightTwips[std::size_t(k - 1)]));
        layout->addWidget(option);
        m_options << option;
        // Choosing an answer hands the focus to OK, so that Enter confirms it.
        connect(option, &QAbstractButton::clicked, this, [this] { m_cmd1->setFocus(); });
    }
    layout->addStretch(1);
    layout->addSpacing(twips.vertical(60));

    m_cmd1 = new QPushButton(u"OK"_s, this);
    m_cmd1->setObjectName(u"cmd1"_s);
    m_cmd1->setDefault(true);
    m_cmd1->setMinimumSize(twips.size(okWidthTwips, buttonHeightTwips));
    m_cmdCancel = new QPushButton(u"Cancel"_s, this);
    m_cmdCancel->setObjectName(u"cmdCancel"_s);
    m_cmdCancel->setMinimumSize(twips.size(cancelWidthTwips, buttonHeightTwips));
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(twips.margins(120, 0, 0, 0));
    buttons->setSpacing(twips.horizontal(465));
    buttons->addWidget(m_cmd1);
    buttons->addWidget(m_cmdCancel);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(m_cmd1, &QPushButton::clicked, this, &QuestionDialog::confirm);
    // Cancel goes through reject(), which calls done(), the same way that Escape and the close box
    // take.
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Makes a fresh interview on the given state, replacing an earlier one. Both owner and state must
// outlive the dialog's use of them; here the owner may be null, the state may not.
void QuestionDialog::setOwner(InterviewOwner* frm, GenerationState& cfrm)
{
    m_owner = frm;
    m_interview.emplace(cfrm);
}

int QuestionDialog::exec()
{
    // Without setOwner() there is no interview to run, and the call returns without showing
    // anything.
    if (!m_interview)
        return Rejected;
    // Starting the interview before the window is shown lets a type with no questions, or a start
    // that was cancelled, return without the dialog ever appearing.
    m_interview->start(m_context.storeDb());
    switch (m_interview->screen()) {
    case Interview::Screen::Finished:
        // A type without questions: nothing to ask, the contract follows at once.
        setResult(Accepted);
        return Accepted;
    case Interview::Screen::Cancelled:
        // done() rather than a plain return, so that the owner hears of the cancellation.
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
    m_lbl1->setText(m_interview->text());
    // An identification screen has text but no answers: the options are then hidden and OK alone
    // leads on.
    const bool question = m_interview->screen() == Interview::Screen::Question;
    for (int k = 1; k <= maxAnswers; ++k) {
        auto* option = static_cast<WrappingRadioButton*>(m_options.at(k - 1));
        // A missing answer keeps the caption of an earlier screen, which does not show because the
        // option is hidden just below.
        const NullableText caption = m_interview->answer(k);
        if (caption)
            option->setCaption(*caption);
        option->setVisible(question && caption);
    }
    // Answer 1 is chosen and has the focus, so the arrow keys choose another and Enter (OK is the
    // default button) confirms.
    if (question) {
        // Also clears the choice left from the question before, since the options exclude each
        // other.
        m_options.constFirst()->setChecked(true);
        m_options.constFirst()->setFocus();
    } else {
        m_cmd1->setFocus();
    }
    // Comes last, because the needed height depends on the texts just set.
    fitHeight();
}

void QuestionDialog::fitHeight()
{
    // The original height, or more when a long question or answer needs it.
    const int needed = heightForWidth(width());
    setFixedHeight(qMax(m_minimumHeight, needed));
}

// Returns the answer number from 1, or 0 when none is chosen. Visibility is tested relative to the
// dialog, so the result does not depend on the dialog itself being on screen, and a hidden option
// that is still checked does not count.
int QuestionDialog::selectedAnswer() const
{
    for (int k = 1; k <= maxAnswers; ++k) {
        const QRadioButton* option = m_options.at(k - 1);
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
    // OK on a question without a chosen answer is ignored and the same screen stays.
    if (onQuestion && selected == 0)
        return;
    // This call can change the screen, so the state is read again afterwards instead of reusing
    // onQuestion. For an identification screen the answer passed is 0.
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

// Closing in any manner passes through here. Only an unfinished interview is cancelled, so
// confirming the last question does not reach Cancel_Contract(). The owner is told before the
// dialog closes and exec() returns, which lets the caller test its own flag right away.
void QuestionDialog::done(int result)
{
    if (m_interview && !m_interview->isFinished()) {
        m_interview->cancel();
        if (m_owner)
            m_owner->Cancel_Contract();
    }
    QDialog::done(result);
}

// Matches the other window at once, as it may already be minimized when the dialog appears.
void QuestionDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    followWindowState();
}

// The base class handles the event first; other kinds of change leave the other window alone.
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
    // Only the minimized bit is added or removed. A maximized window that was minimized along with
    // the dialog therefore comes back maximized.
    if (windowState() & Qt::WindowMinimized)
        m_followingWindow->setWindowState(state | Qt::WindowMinimized);
    else if (state & Qt::WindowMinimized)
        m_followingWindow->setWindowState(state & ~Qt::WindowMinimized);
}
