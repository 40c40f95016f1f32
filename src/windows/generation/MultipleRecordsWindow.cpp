#include "generation/MultipleRecordsWindow.h"

#include "authoring/ContractCheck.h"
#include "authoring/ContractCheckDialog.h"
#include "common/AppContext.h"
#include "common/TwipsLayout.h"
#include "common/UiServices.h"
#include "common/WindowPlacement.h"
#include "common/WrappingRadioButton.h"
#include "generation/GenerationMessages.h"

#include <QDir>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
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
    setWindowFlags(fixedDialogFlags);
    buildControls();

    // The designed size, or wider when the program's font needs it; the height follows.
    const TwipsLayout twips(*this);
    const int width =
        qMax(twips.horizontal(windowWidthTwips), 56 * fontMetrics().averageCharWidth());
    setFixedSize(width, qMax(twips.vertical(windowHeightTwips), heightForWidth(width)));
    centreOnScreen(*this);
}

MultipleRecordsWindow::~MultipleRecordsWindow()
{
    deleteContractWindow();
}

void MultipleRecordsWindow::buildControls()
{
    const TwipsLayout twips(*this);

    m_questionLabel = new QLabel(
        u"Multiple Records exist in the export file.  How do you wish to proceed?"_s, this);
    m_questionLabel->setObjectName(u"lblquestion"_s);
    m_questionLabel->setWordWrap(true);

    // Created in tab order; neither is selected at first, which counts as together.
    m_togetherOption = new WrappingRadioButton(
        u"Answer questions one time and apply to all records in the export file."_s, this);
    m_togetherOption->setObjectName(u"optTogether"_s);
    m_separateOption = new WrappingRadioButton(
        u"Answer questions separately for each records in the export file."_s, this);
    m_separateOption->setObjectName(u"optSeparate"_s);

    m_noteLabel = new QLabel(
        u"Note: When using this option, each contract will be displayed at the end of the "
        "questions.  After closing the contract display form, the questions will be displayed "
        "for the next record."_s,
        this);
    m_noteLabel->setObjectName(u"lblNote"_s);
    m_noteLabel->setWordWrap(true);
    QPalette notePalette = m_noteLabel->palette();
    notePalette.setColor(QPalette::WindowText, Qt::red);
    m_noteLabel->setPalette(notePalette);
    QFont noteFont = m_noteLabel->font();
    // Smaller than the rest, but never too small to read.
    noteFont.setPointSizeF(qMax(7.5, noteFont.pointSizeF() - 1.5));
    m_noteLabel->setFont(noteFont);

    m_continueButton = new QPushButton(u"Continue"_s, this);
    m_continueButton->setObjectName(u"cmdContinue"_s);
    m_continueButton->setDefault(true);
    m_continueButton->setMinimumSize(twips.size(continueWidthTwips, continueHeightTwips));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(twips.margins(120));
    layout->addWidget(m_questionLabel);
    auto* options = new QVBoxLayout;
    options->setContentsMargins(twips.margins(240, 0, 0, 0));
    options->addWidget(m_togetherOption);
    options->addWidget(m_separateOption);
    auto* note = new QHBoxLayout;
    note->setContentsMargins(twips.margins(600, 0, 0, 0));
    note->addWidget(m_noteLabel);
    options->addLayout(note);
    layout->addLayout(options);
    layout->addStretch(1);
    layout->addSpacing(twips.vertical(120));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_continueButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(m_continueButton, &QPushButton::clicked, this, &MultipleRecordsWindow::runRecordLoop);

    m_togetherOption->installEventFilter(this);
    m_separateOption->installEventFilter(this);
}

bool MultipleRecordsWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Neither option is chosen at first, and Qt's arrow keys then only move the focus, so that
    // Enter would run the mode the user did not see chosen. Here an arrow key chooses the option
    // it moves to, as in the question dialog.
    if (event->type() == QEvent::KeyPress &&
        (watched == m_togetherOption || watched == m_separateOption)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        QRadioButton* target = nullptr;
        if (key == Qt::Key_Down || key == Qt::Key_Right)
            target = m_separateOption;
        else if (key == Qt::Key_Up || key == Qt::Key_Left)
            target = m_togetherOption;
        if (target) {
            target->setChecked(true);
            target->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void MultipleRecordsWindow::start(AppContext& context, const QString& type,
                                  const ContractWindowFactory& factory, QWidget* parent)
{
    MultipleRecordsWindow window(context, factory, parent);
    if (!window.load(type))
        return;
    if (window.showChoice())
        window.exec();
    else
        window.runRecordLoop();
}

bool MultipleRecordsWindow::load(const QString& type)
{
    deleteContractWindow();
    ContractWindowHandle handle = m_factory(m_context);
    m_contractWindow = handle.window.release();
    m_state = handle.state;
    if (!m_contractWindow || !m_state) {
        deleteContractWindow();
        return false;
    }
    // The loop shows the same window again for each pass, so closing must not delete it.
    m_contractWindow->setAttribute(Qt::WA_DeleteOnClose, false);
    m_state->contractType = type;

    Store& store = m_context.store();
    UiServices& ui = m_context.ui();
    std::optional<QList<ContractTypeRow>> rows = loadContractTypeRows(store, ui, type);
    std::optional<QStringList> records;
    if (rows)
        records = loadExportRecords(store, ui);
    if (!rows || !records || !confirmStartDespiteErrors(ui, type, *rows, *records)) {
        deleteContractWindow();
        return false;
    }
    m_state->typeRows = std::move(*rows);
    m_state->questionOnShow = 0;
    m_records = RecordQueue(std::move(*records));
    m_showChoice = m_records.recordsLeft() > 1;
    return true;
}

void MultipleRecordsWindow::runRecordLoop()
{
    if (m_running || !m_state)
        return;
    m_running = true;
    GenerationState& state = *m_state;
    state.setOwner(this);
    const RecordQueue::Mode mode =
        m_separateOption->isChecked() ? RecordQueue::Mode::Separate : RecordQueue::Mode::Together;

    while (m_records.recordsLeft() > 0 && !m_cancelled) {
        m_recordDone = false;
        if (!state.writeRecordFile(m_records.takePass(mode))) {
            showRecordFileFailure();
            break;
        }
        // A new contract: a name the last pass's contract was saved under is not its name.
        state.savedName.clear();
        state.answersChanged = false;
        state.answerPosition = mode == RecordQueue::Mode::Separate
                                   ? GenerationState::beforeIdentification
                                   : GenerationState::beforeFirstQuestion;
        std::optional<QList<ContractTypeRow>> rows =
            loadContractTypeRows(m_context.store(), m_context.ui(), state.contractType);
        if (!rows)
            break;
        state.typeRows = std::move(*rows);
        state.questionOnShow = 0;
        hide();

        bool answered = false;
        {
            QuestionDialog question(m_context, this);
            question.setOwner(this, state);
            question.setFollowingWindow(parentWidget());
            question.exec();
            answered = question.isFinished();
        }
        if (m_cancelled || !answered)
            break;

        waitForContractWindow();
        if (!m_contractWindow) {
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

    if (m_state)
        m_state->removeRecordFile();
    deleteContractWindow();
    m_running = false;
    done(Accepted);
}

void MultipleRecordsWindow::waitForContractWindow()
{
    QWidget* window = m_contractWindow.data();
    window->show();
    window->raise();
    window->activateWindow();
    if (m_recordDone)
        return;

    // The contract window stays fully usable: its events run inside this wait, which ends when
    // it calls nextRecord(), when it is destroyed, or when the program's loops are told to end.
    QEventLoop wait;
    const QMetaObject::Connection gone =
        connect(window, &QObject::destroyed, &wait, &QEventLoop::quit);
    m_wait = &wait;
    wait.exec();
    m_wait = nullptr;
    disconnect(gone);
}

void MultipleRecordsWindow::nextRecord()
{
    m_recordDone = true;
    if (m_wait)
        m_wait->quit();
}

void MultipleRecordsWindow::interviewCancelled()
{
    m_cancelled = true;
}

void MultipleRecordsWindow::deleteContractWindow()
{
    if (m_state)
        m_state->setOwner(nullptr);
    m_state = nullptr;
    delete m_contractWindow.data();
}

void MultipleRecordsWindow::showRecordFileFailure()
{
    m_context.ui().message(
        u"The client records could not be written to a temporary file in the folder %1."_s.arg(
            QDir::toNativeSeparators(QDir::tempPath())),
        MessageButtons::Ok, MessageIcon::Exclamation);
}
