/*
 * Takes the records of an export file through the questions and on to the contract window, in
 * passes as the user chooses. start() loads type rows and records, then either shows the choice or
 * goes straight to cmdContinue_Click(). That method runs the passes: write the record file, ask
 * the questions in a QuestionDialog, show the contract window and wait for nextRecord(). One
 * contract window serves the whole run, and m_state is usable only while that window exists.
 * Cancel_Contract() and nextRecord() just leave flags, which the loop reads once control is back.
 */
#include "generation/MultipleRecordsWindow.h"

#include "shell/TwipsLayout.h"
#include "shell/UiServices.h"
#include "shell/WindowPlacement.h"
#include "shell/WrappingRadioButton.h"
#include "store/AppContext.h"

#include <QDir>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int windowWidthTwips = 5475;
constexpr int windowHeightTwips = 2595;
constexpr int continueWidthTwips = 1455;
constexpr int continueHeightTwips = 375;

} // namespace

MultipleRecordsWindow::MultipleRecordsWindow(AppContext& context, ContractWindowFactory factory,
                                             QWidget* parent)
    : QDialog(parent), m_context(context), m_factory(std::move(factory))
{
    setObjectName(u"frmMultiple"_s);
    setWindowTitle(u"Multiple Records"_s);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The controls must exist before the size is worked out, because heightForWidth() below
    // measures their layout.
    buildControls();

    // The original size, or wider when the program's font needs it; the height follows.
    const TwipsLayout twips(*this);
    const int width =
        qMax(twips.horizontal(windowWidthTwips), 56 * fontMetrics().averageCharWidth());
    setFixedSize(width, qMax(twips.vertical(windowHeightTwips), heightForWidth(width)));
    centreOnScreen(*this);
}

// Needed when the user closes the choice without continuing. After a finished run the contract
// window is already gone and this does nothing.
MultipleRecordsWindow::~MultipleRecordsWindow()
{
    deleteContractWindow();
}

void MultipleRecordsWindow::buildControls()
{
    const TwipsLayout twips(*this);

    m_lblquestion = new QLabel(
        u"Multiple Records exist in the export file.  How do you wish to proceed?"_s, this);
    m_lblquestion->setObjectName(u"lblquestion"_s);
    m_lblquestion->setWordWrap(true);

    // Created in tab order; neither is selected at first, which counts as together.
    m_optTogether = new WrappingRadioButton(
        u"Answer questions one time and apply to all records in the export file."_s, this);
    m_optTogether->setObjectName(u"optTogether"_s);
    // Radio buttons with the same parent exclude each other, so checking one clears the other
    // without a button group.
    m_optSeparate = new WrappingRadioButton(
        u"Answer questions separately for each records in the export file."_s, this);
    m_optSeparate->setObjectName(u"optSeparate"_s);

    m_lblNote = new QLabel(
        u"Note: When using this option, each contract will be displayed at the end of the "
        "questions.  After closing the contract display form, the questions will be displayed "
        "for the next record."_s,
        this);
    m_lblNote->setObjectName(u"lblNote"_s);
    m_lblNote->setWordWrap(true);
    QPalette notePalette = m_lblNote->palette();
    notePalette.setColor(QPalette::WindowText, Qt::red);
    m_lblNote->setPalette(notePalette);
    // A 10-point font gives 8.5 points for the note. An 8-point font would give 6.5 and is held at
    // 7.5.
    QFont noteFont = m_lblNote->font();
    // Smaller than the rest, but never too small to read.
    noteFont.setPointSizeF(qMax(7.5, noteFont.pointSizeF() - 1.5));
    m_lblNote->setFont(noteFont);

    m_cmdContinue = new QPushButton(u"Continue"_s, this);
    m_cmdContinue->setObjectName(u"cmdContinue"_s);
    m_cmdContinue->setDefault(true);
    m_cmdContinue->setMinimumSize(twips.size(continueWidthTwips, continueHeightTwips));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(twips.margins(120));
    layout->addWidget(m_lblquestion);
    auto* options = new QVBoxLayout;
    options->setContentsMargins(twips.margins(240, 0, 0, 0));
    options->addWidget(m_optTogether);
    options->addWidget(m_optSeparate);
    auto* note = new QHBoxLayout;
    note->setContentsMargins(twips.margins(600, 0, 0, 0));
    note->addWidget(m_lblNote);
    options->addLayout(note);
    layout->addLayout(options);
    layout->addStretch(1);
    layout->addSpacing(twips.vertical(120));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdContinue);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(m_cmdContinue, &QPushButton::clicked, this, &MultipleRecordsWindow::cmdContinue_Click);
}

void MultipleRecordsWindow::start(AppContext& context, const QString& type,
                                  const ContractWindowFactory& factory, QWidget* parent)
{
    MultipleRecordsWindow frm(context, factory, parent);
    if (!frm.load(type))
        return;
    // With one record or none there is nothing to choose. The run then starts directly with
    // neither option checked, so it uses the Together mode.
    if (frm.showChoice())
        frm.exec();
    else
        frm.cmdContinue_Click();
}

// Prepares one run. On false the contract window has been deleted again and m_state is null, so
// the caller has nothing to undo.
bool MultipleRecordsWindow::load(const QString& type)
{
    deleteContractWindow();
    ContractWindowHandle handle = m_factory(m_context);
    // Ownership leaves the handle here: from now on deleteContractWindow() frees the window.
    // m_state is only borrowed and disappears together with the window.
    m_contract = handle.window.release();
    m_state = handle.state;
    if (!m_contract || !m_state) {
        deleteContractWindow();
        return false;
    }
    // The loop shows the same window again for each pass, so closing must not delete it.
    m_contract->setAttribute(Qt::WA_DeleteOnClose, false);
    m_state->dbase = type;

    Store& store = m_context.storeDb();
    UiServices& ui = m_context.ui();
    std::optional<QList<ContractTypeRow>> rows = loadContractTypeRows(store, ui, type);
    std::optional<QStringList> records;
    if (rows)
        records = loadExportRecords(store, ui);
    if (!rows || !records) {
        deleteContractWindow();
        return false;
    }
    m_state->rs = std::move(*rows);
    m_state->rsRow = 0;
    m_records = RecordQueue(std::move(*records));
    m_showChoice = m_records.recordsLeft() > 1;
    return true;
}

void MultipleRecordsWindow::cmdContinue_Click()
{
    // The questions and the contract window run nested event loops, so this slot could be entered
    // again during a run; m_running turns that away. After a run m_state is null, which turns away
    // a further one.
    if (m_running || !m_state)
        return;
    m_running = true;
    GenerationState& state = *m_state;
    state.setOwner(this);
    const RecordQueue::Mode mode =
        m_optSeparate->isChecked() ? RecordQueue::Mode::Separate : RecordQueue::Mode::Together;

    while (m_records.recordsLeft() > 0 && !m_cancelled) {
        m_recordDone = false;
        if (!state.writeRecordFile(m_records.takePass(mode))) {
            showRecordFileFailure();
            break;
        }
        state.lcount = mode == RecordQueue::Mode::Separate ? -2 : -1;
        // The rows are read afresh for each pass and rsRow goes back to 0, so the questions start
        // again from the first row.
        std::optional<QList<ContractTypeRow>> rows =
            loadContractTypeRows(m_context.storeDb(), m_context.ui(), state.dbase);
        if (!rows)
            break;
        state.rs = std::move(*rows);
        state.rsRow = 0;
        hide();

        bool answered = false;
        {
            // The inner block destroys the question dialog before the contract window comes up;
            // only the answered flag outlives it.
            QuestionDialog question(m_context, this);
            question.setOwner(this, state);
            question.setFollowingWindow(parentWidget());
            question.exec();
            answered = question.isFinished();
        }
        // A cancelled interview sets m_cancelled through QuestionDialog::done(). The second test
        // also ends the run when the dialog came back without a finished interview.
        if (m_cancelled || !answered)
            break;

        waitForContractWindow();
        if (!m_contract) {
            // Gone with its state; nothing of it may be touched any more.
            m_state = nullptr;
            break;
        }
        // The records of a finished pass are read no more.
        state.removeRecordFile();
        // Without nextRecord the wait ended because the program is closing.
        if (!m_recordDone)
            break;
    }

    // The ways out of the loop meet here, so a pass broken off midway loses its record file too.
    // This must come before the window, and the state with it, is deleted.
    if (m_state)
        m_state->removeRecordFile();
    deleteContractWindow();
    m_running = false;
    done(Accepted);
}

void MultipleRecordsWindow::waitForContractWindow()
{
    QWidget* window = m_contract.data();
    window->show();
    window->raise();
    window->activateWindow();
    // nextRecord() may already have been called while the window was being shown. m_wait was still
    // null then, so without this test the loop below would start with its signal already spent.
    if (m_recordDone)
        return;

    // The contract window stays fully usable: its events run inside this wait, which ends when
    // it calls nextRecord(), when it is destroyed, or when the program's loops are told to end.
    QEventLoop wait;
    const QMetaObject::Connection gone =
        connect(window, &QObject::destroyed, &wait, &QEventLoop::quit);
    // m_wait points to a local object, so it is set only while the loop runs; nextRecord() then
    // never quits a loop that no longer exists.
    m_wait = &wait;
    wait.exec();
    m_wait = nullptr;
    disconnect(gone);
}

// The flag is what tells a finished record from a destroyed window or a closing program, since the
// wait ends in the same way for each of them.
void MultipleRecordsWindow::nextRecord()
{
    m_recordDone = true;
    if (m_wait)
        m_wait->quit();
}

// Only marks the run as cancelled. The loop in cmdContinue_Click() stops at its next test and does
// the cleaning up there.
void MultipleRecordsWindow::Cancel_Contract()
{
    m_cancelled = true;
}

// May be called repeatedly: a null state is skipped and deleting a null pointer does nothing. The
// owner is detached first, while the state still exists, so the state holds no pointer to this
// dialog while the window is being destroyed.
void MultipleRecordsWindow::deleteContractWindow()
{
    if (m_state)
        m_state->setOwner(nullptr);
    m_state = nullptr;
    delete m_contract.data();
}

void MultipleRecordsWindow::showRecordFileFailure()
{
    m_context.ui().message(
        u"The client records could not be written to a temporary file in the folder %1."_s.arg(
            QDir::toNativeSeparators(QDir::tempPath())),
        MessageButtons::Ok, MessageIcon::Exclamation);
}
