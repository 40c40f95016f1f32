#include "generation/ContractWindow.h"

#include "common/AppContext.h"
#include "common/ContractPage.h"
#include "common/FailureMessage.h"
#include "common/ProgressReporter.h"
#include "common/Twips.h"
#include "common/TwipsLayout.h"
#include "common/UiServices.h"
#include "common/WindowPlacement.h"
#include "generation/AnswerChange.h"
#include "generation/ContractLayout.h"
#include "generation/ExportFile.h"
#include "generation/GenerationMessages.h"
#include "generation/OdtExport.h"
#include "generation/PainterSurface.h"
#include "generation/ParallelPdfExport.h"
#include "generation/PdfExport.h"
#include "generation/Printing.h"
#include "generation/QuestionDialog.h"
#include "generation/RecordLoop.h"
#include "store/UserInfo.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Window and control geometry in twips. The button row keeps its left buttons where they are and
// its right buttons at a fixed distance from the right edge; it sits just above the bottom edge.
constexpr int smallestWidth = 9480; // the six buttons side by side
constexpr int smallestHeight = 4000;
constexpr int buttonWidth = 1425;
constexpr int buttonHeight = 415;
// The row keeps the platform's margin of about 11 pixels (165 twips) from the left and bottom
// edges; the left buttons stand closer together so that Refresh still ends before Print at the
// smallest width.
constexpr int buttonBottomMargin = 180;
constexpr int nextLeft = 180;
constexpr int prevLeft = 1665;
constexpr int refreshLeft = 3150;
constexpr int printFromRight = 4890;

// A refresh lays out this many records at once, so that page 1 shows at once; the rest follow in
// steps of about this many milliseconds each while the window waits for input.
constexpr int firstRecords = 8;
constexpr qint64 layoutStepMs = 15;

// Printing or exporting more records than this shows a progress dialog with a Cancel.
constexpr qsizetype fewRecords = 3;
constexpr int saveFromRight = 3285;
constexpr int closeFromRight = 1680;

// The save confirmation's place: a line across the page between the footer and the buttons.
constexpr int statusMargin = 300;
constexpr int statusHeight = 300;
constexpr int statusGap = 40;
constexpr int statusShownMs = 8000;
// How far a new contract window steps from one already open at its place, in pixels.
constexpr int cascadeStep = 32;

const QString refreshingCaption = u"Refreshing Contract ..."_s;
const QString noPrinterText =
    u"No printer is installed on this computer.\n"
    "To keep the contracts as files, right-click the contract and choose Export PDF..."_s;

QFont windowFont(double points)
{
    QFont font(u"MS Sans Serif"_s);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

// What an export wrote, and, when it stopped, why: a common cause in plain words with the
// engine's own text as the details.
void showExportOutcome(UiServices& ui, const ExportReport& report, const QString& written,
                       const QString& title)
{
    if (report.outcome) {
        ui.message(written, MessageButtons::Ok, MessageIcon::None, title);
        return;
    }
    const Failure& failure = report.outcome.failure();
    const QString plain = plainFailureText(failure);
    if (plain.isEmpty()) {
        ui.message(u"The export stopped: %1\n%2"_s.arg(failure.message, written),
                   MessageButtons::Ok, MessageIcon::Exclamation, title);
        return;
    }
    ui.messageWithDetails(u"The export stopped: %1\n%2"_s.arg(plain, written), failure.message,
                          MessageButtons::Ok, MessageIcon::Exclamation, title);
}

} // namespace

// The page on show: the window surface. It paints by drawing the page from its start.
class ContractWindow::PageArea final : public QWidget {
public:
    explicit PageArea(ContractWindow& window) : QWidget(&window), m_window(window)
    {
        setObjectName(u"pageArea"_s);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (m_window.m_layoutRunning) {
            // The page start table and the layout cursor belong to the run: an empty page until
            // the run is over and the page is drawn again.
            painter.fillRect(rect(), Qt::white);
            return;
        }
        PainterSurface surface(OutputSurface::Kind::Window, m_window.pageSizeInTwips());
        surface.setPainter(&painter);
        m_window.drawPage(surface);
    }

private:
    ContractWindow& m_window;
};

ContractWindow::ContractWindow(AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window), m_context(context)
{
    setObjectName(u"conform"_s);
    setWindowTitle(u"Contract"_s);
    setFont(windowFont(8.25));

    m_pageArea = new PageArea(*this);

    m_nextButton = addButton(u"cmdnext"_s, u"Next Page"_s, false);
    m_previousButton = addButton(u"cmdprev"_s, u"Previous Page"_s, false);
    m_refreshButton = addButton(u"cmdrefresh"_s, u"Refresh"_s, false);
    m_printButton = addButton(u"cmdprint"_s, u"Print"_s, true);
    m_saveButton = addButton(u"cmdsave"_s, u"Save"_s, true);
    m_closeButton = addButton(u"cmdClose"_s, u"Close"_s, true);

    connect(m_nextButton, &QPushButton::clicked, this, &ContractWindow::nextPage);
    connect(m_previousButton, &QPushButton::clicked, this, &ContractWindow::previousPage);
    connect(m_refreshButton, &QPushButton::clicked, this, &ContractWindow::refresh);
    connect(m_printButton, &QPushButton::clicked, this, &ContractWindow::print);
    connect(m_saveButton, &QPushButton::clicked, this, &ContractWindow::save);
    connect(m_closeButton, &QPushButton::clicked, this, &ContractWindow::closeWithoutQuestion);
    m_saveButton->setEnabled(false);
    m_nextButton->setEnabled(false);
    m_previousButton->setEnabled(false);

    // The save confirmation, centred above the buttons.
    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(u"lblStatus"_s);
    m_statusLabel->setAlignment(Qt::AlignCenter);
    m_statusTimer = new QTimer(this);
    m_statusTimer->setSingleShot(true);
    m_statusTimer->setInterval(statusShownMs);
    connect(m_statusTimer, &QTimer::timeout, m_statusLabel, &QLabel::clear);
    // The records a refresh has still to lay out, a step at a time once other events are done.
    m_layoutTimer = new QTimer(this);
    m_layoutTimer->setSingleShot(true);
    m_layoutTimer->setInterval(0);
    connect(m_layoutTimer, &QTimer::timeout, this, [this] { continueLayout(Chunk::Some); });

    buildCommands();

    const TwipsLayout twips(*this);
    setMinimumSize(twips.size(smallestWidth, smallestHeight));
    twips.resizeWindow(contractWindowWidth, contractWindowHeight);
    placeControls();
    centreOnScreen(*this);
}

ContractWindow::~ContractWindow()
{
    m_state.removeRecordFile();
}

QAction* ContractWindow::addCommand(const QString& name, const QString& caption,
                                    const QKeySequence& keys)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    action->setShortcut(keys);
    addAction(action);
    return action;
}

void ContractWindow::buildCommands()
{
    // Each key acts at once: a key pressed again before the last press has been drawn still
    // counts, and a held key repeats.
    const auto addSeparator = [this] {
        auto* line = new QAction(this);
        line->setSeparator(true);
        addAction(line);
    };
    m_nextPage = addCommand(u"actNextPage"_s, u"Next Page"_s, QKeySequence(Qt::Key_PageDown));
    m_previousPage =
        addCommand(u"actPreviousPage"_s, u"Previous Page"_s, QKeySequence(Qt::Key_PageUp));
    m_firstPage = addCommand(u"actFirstPage"_s, u"First Page"_s, QKeySequence(Qt::Key_Home));
    m_lastPage = addCommand(u"actLastPage"_s, u"Last Page"_s, QKeySequence(Qt::Key_End));
    addSeparator();
    m_refresh = addCommand(u"actRefresh"_s, u"Refresh"_s, QKeySequence(Qt::Key_F5));
    m_print = addCommand(u"actPrint"_s, u"Print..."_s, QKeySequence(Qt::CTRL | Qt::Key_P));
    m_printPreview = addCommand(u"actPrintPreview"_s, u"Print Preview..."_s,
                                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    m_exportPdf =
        addCommand(u"actExportPdf"_s, u"Export PDF..."_s, QKeySequence(Qt::CTRL | Qt::Key_E));
    m_exportOdt = addCommand(u"actExportOdt"_s, u"Export for Editing (ODT)..."_s,
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    addSeparator();
    m_changeAnswers = addCommand(u"actChangeAnswers"_s, u"Change Answers..."_s,
                                 QKeySequence(Qt::CTRL | Qt::Key_R));
    m_save = addCommand(u"actSave"_s, u"Save..."_s, QKeySequence(Qt::CTRL | Qt::Key_S));

    connect(m_nextPage, &QAction::triggered, this, &ContractWindow::nextPage);
    connect(m_previousPage, &QAction::triggered, this, &ContractWindow::previousPage);
    connect(m_firstPage, &QAction::triggered, this, &ContractWindow::firstPage);
    connect(m_lastPage, &QAction::triggered, this, &ContractWindow::lastPage);
    connect(m_refresh, &QAction::triggered, this, &ContractWindow::refresh);
    connect(m_print, &QAction::triggered, this, &ContractWindow::print);
    connect(m_printPreview, &QAction::triggered, this, &ContractWindow::printPreview);
    connect(m_exportPdf, &QAction::triggered, this, &ContractWindow::exportPdf);
    connect(m_exportOdt, &QAction::triggered, this, &ContractWindow::exportOdt);
    connect(m_changeAnswers, &QAction::triggered, this, &ContractWindow::changeAnswers);
    connect(m_save, &QAction::triggered, this, &ContractWindow::save);
    m_save->setEnabled(false);

    // Right-click anywhere on the window (the buttons pass the request on) offers them all.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    m_pageArea->setToolTip(
        u"Right-click for Print Preview, Export PDF, Export for Editing and the other commands"_s);
}

QPushButton* ContractWindow::addButton(const QString& name, const QString& caption, bool large)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setAutoDefault(false);
    if (large)
        button->setFont(windowFont(9.75));
    return button;
}

void ContractWindow::placeControls()
{
    const TwipsLayout twips(*this);
    const QSize size = twips.windowSizeInTwips();
    const int width = size.width();
    const int top = size.height() - (buttonHeight + buttonBottomMargin);

    const auto place = [&](QPushButton* button, int left) {
        twips.place(button, {left, top, buttonWidth, buttonHeight})->raise();
    };
    place(m_nextButton, nextLeft);
    place(m_previousButton, prevLeft);
    place(m_refreshButton, refreshLeft);
    place(m_printButton, width - printFromRight);
    place(m_saveButton, width - saveFromRight);
    place(m_closeButton, width - closeFromRight);
    // The status line spans the page just above the buttons, below the footer's text.
    twips
        .place(m_statusLabel, {statusMargin, top - statusHeight - statusGap,
                               width - 2 * statusMargin, statusHeight})
        ->raise();

    // The page is the whole client area; the buttons lie on it below the footer.
    m_pageArea->setGeometry(rect());
}

void ContractWindow::setSaveHandler(SaveHandler handler)
{
    m_saveHandler = std::move(handler);
    m_saveButton->setEnabled(bool(m_saveHandler));
    m_save->setEnabled(bool(m_saveHandler));
}

QPrinter& ContractWindow::printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

QSizeF ContractWindow::pageSizeInTwips() const
{
    return {m_pageArea->width() * qreal(twipsPerInch) / m_pageArea->logicalDpiX(),
            m_pageArea->height() * qreal(twipsPerInch) / m_pageArea->logicalDpiY()};
}

bool ContractWindow::hasPage(int page) const
{
    // The spare entry after the last page is empty.
    return m_state.pageStart(page).has_value();
}

void ContractWindow::updatePagingButtons()
{
    // Next Page goes off on the last page whatever that page holds, so it never leads to the
    // spare entry; with no page at all both buttons are off.
    const bool onPage = hasPage(m_shownPage);
    const bool next = onPage && hasPage(m_shownPage + 1);
    const bool previous = onPage && m_shownPage >= 1;
    m_nextButton->setEnabled(next);
    m_nextPage->setEnabled(next);
    m_lastPage->setEnabled(next);
    m_previousButton->setEnabled(previous);
    m_previousPage->setEnabled(previous);
    m_firstPage->setEnabled(previous);
}

void ContractWindow::disableNext()
{
    m_nextButton->setEnabled(false);
    m_nextPage->setEnabled(false);
    m_lastPage->setEnabled(false);
}

void ContractWindow::drawPage(OutputSurface& surface)
{
    surface.setDisableNextHandler([this] { disableNext(); });
    if (!hasPage(m_shownPage)) {
        surface.clearPage();
        return;
    }
    ContractLayout(m_state, m_source, m_context.today(), m_context.exportConfigured())
        .drawPage(m_shownPage, surface);
}

// Marks a run over the window's state (a layout, printing or an export) as in progress. A run can
// show a message (a malformed record), and while it is open the window still gets events: a
// resize then must not start a second run over the state the first one is using.
class ContractWindow::RunGuard {
public:
    explicit RunGuard(ContractWindow& window) : m_window(window)
    {
        m_window.m_layoutRunning = true;
    }
    ~RunGuard() { m_window.m_layoutRunning = false; }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

private:
    ContractWindow& m_window;
};

void ContractWindow::refresh()
{
    if (m_layoutRunning) {
        // Laid out once the run in progress is over, at the size the window has then.
        m_layoutAgain = true;
        return;
    }
    setWindowTitle(refreshingCaption);
    // A refresh still laying out records is given up: this one starts from the first record.
    dropLayout();
    m_layoutAgain = false;
    // The invisible run only measures: the same fonts as the drawing, no painter.
    m_runSurface = std::make_unique<PainterSurface>(OutputSurface::Kind::Window, pageSizeInTwips());
    m_source = contractSourceFor(m_state, m_context.store());
    m_run = std::make_unique<ContractLayout>(m_state, m_source, m_context.today(),
                                             m_context.exportConfigured());
    m_run->startRun(*m_runSurface);
    m_shownPage = 0;
    continueLayout(Chunk::FirstPages);
}

void ContractWindow::continueLayout(Chunk chunk)
{
    if (!m_run)
        return;
    if (m_layoutRunning) {
        // Printing or an export holds the state (it lays out what was left first, so this only
        // happens inside a message of this run): try again later.
        m_layoutTimer->start(50);
        return;
    }
    bool over = false;
    Result<RunReport> built = RunReport{};
    {
        const RunGuard guard(*this);
        QElapsedTimer clock;
        clock.start();
        int records = 0;
        while (m_run->layOutNextRecord(*m_runSurface)) {
            ++records;
            if ((chunk == Chunk::FirstPages && records >= firstRecords) ||
                (chunk == Chunk::Some && clock.elapsed() >= layoutStepMs))
                break;
        }
        over = m_run->runOver();
        if (over) {
            built = m_run->finishRun();
            // Still within the run: a resize while the message shows is laid out after it.
            if (built && built->malformedRecord)
                reportMalformedRecord(m_context);
        }
    }
    if (over) {
        m_run.reset();
        m_runSurface.reset();
    }
    if (std::exchange(m_layoutAgain, false)) {
        refresh();
        if (chunk == Chunk::All)
            finishLayout();
        return;
    }

    updatePagingButtons();
    m_pageArea->update();
    if (!over) {
        m_layoutTimer->start(0);
        return;
    }
    m_layoutTimer->stop();
    setWindowTitle(m_state.contractType + u" Contract"_s);
    // The window stays, empty, so the user sees that nothing could be laid out and why.
    if (!built)
        m_context.ui().message(built.failure().message, MessageButtons::Ok,
                               MessageIcon::Exclamation);
}

void ContractWindow::finishLayout()
{
    continueLayout(Chunk::All);
}

void ContractWindow::dropLayout()
{
    m_layoutTimer->stop();
    if (m_run)
        static_cast<void>(m_run->finishRun()); // given up: how it went no longer matters
    m_run.reset();
    m_runSurface.reset();
}

void ContractWindow::showPage(int page)
{
    // A page the refresh has not reached yet is laid out first.
    if (!m_layoutRunning && page > m_shownPage && !hasPage(page))
        finishLayout();
    if (m_layoutRunning || page < 0 || page == m_shownPage || !hasPage(page))
        return;
    m_shownPage = page;
    updatePagingButtons();
    m_pageArea->update();
}

void ContractWindow::nextPage()
{
    showPage(m_shownPage + 1);
}

void ContractWindow::previousPage()
{
    showPage(m_shownPage - 1);
}

void ContractWindow::firstPage()
{
    showPage(0);
}

void ContractWindow::lastPage()
{
    if (!m_layoutRunning)
        finishLayout();
    int last = m_shownPage;
    while (hasPage(last + 1))
        ++last;
    showPage(last);
}

void ContractWindow::changeAnswers()
{
    if (m_layoutRunning)
        return;
    finishLayout();
    UiServices& ui = m_context.ui();
    // The questions as the type has them now; a type that cannot be read has been reported.
    std::optional<QList<ContractTypeRow>> rows =
        loadContractTypeRows(m_context.store(), ui, m_state.contractType);
    if (!rows)
        return;
    AnswerChange change(std::move(*rows), m_state.chosenAnswers());
    if (change.questionCount() == 0) {
        ui.message(noQuestionsToChangeMessage(m_state.contractType), MessageButtons::Ok,
                   MessageIcon::None, changeAnswersTitle());
        return;
    }
    if (const QString unanswered = unansweredQuestionsMessage(m_state.contractType, change);
        !unanswered.isEmpty())
        ui.message(unanswered, MessageButtons::Ok, MessageIcon::Exclamation, changeAnswersTitle());

    {
        // The dialog walks a state of its own: the contract stays as it is until the end.
        QuestionDialog dialog(m_context, this);
        dialog.setOwner(nullptr, change.walk());
        dialog.setAnswersToChoose(change.answersToChoose());
        dialog.exec();
    }
    const std::optional<QList<Answer>> answers = change.answersAfter();
    if (!answers || m_layoutRunning)
        return;
    if (*answers != m_state.chosenAnswers()) {
        m_state.setChosenAnswers(*answers);
        m_state.answersChanged = true;
    }
    refresh();
}

void ContractWindow::save()
{
    if (m_saveHandler && !m_layoutRunning)
        m_saveHandler(*this);
}

void ContractWindow::showStatus(const QString& text)
{
    m_statusLabel->setText(text);
    m_statusTimer->start();
}

void ContractWindow::print()
{
    if (m_layoutRunning)
        return;
    // The printer's run rebuilds the table: the window's run is completed before.
    finishLayout();
    UiServices& ui = m_context.ui();
    if (!ui.hasPrinters()) {
        ui.message(noPrinterText, MessageButtons::Ok, MessageIcon::Exclamation, u"Print"_s);
        raise();
        activateWindow();
        return;
    }
    const bool wasVisible = isVisible();
    hide();
    const bool chosen = ui.choosePrinter(printer());
    ui.processEvents();
    if (!chosen) {
        ui.message(u"You must select a printer to print."_s, MessageButtons::Ok, MessageIcon::None);
        if (wasVisible)
            showAgainOnSamePage();
        return;
    }

    // One print job per record, each named after the contract and the record it holds. More
    // than a few get a progress dialog whose Cancel stops after the job being printed. A resize
    // meanwhile waits for the layout below.
    const qsizetype records = m_state.recordLines().size();
    PrintProgress progress;
    std::unique_ptr<ProgressReporter> reporter;
    if (records > fewRecords) {
        reporter = ui.showProgress(u"Print"_s, int(records));
        progress.reporter = reporter.get();
    }
    Result<void> printed = success();
    {
        const RunGuard guard(*this);
        printed = printContracts(m_context, m_state, printer(), &progress);
    }
    reporter.reset();
    m_layoutAgain = false;
    layOutAgainOnShownPage();
    if (wasVisible)
        showAgainOnSamePage();

    if (!printed)
        showFailure(ui, u"The contracts could not be printed."_s, printed.failure());
    else if (progress.stopped)
        ui.message(u"Printing was cancelled: %1 of %2 contracts were printed."_s.arg(
                       QString::number(progress.jobsBegun), QString::number(records)),
                   MessageButtons::Ok, MessageIcon::None, u"Print"_s);
}

void ContractWindow::printPreview()
{
    if (m_layoutRunning)
        return;
    finishLayout();
    Result<void> drawn = success();
    bool printAsked = false;
    {
        const RunGuard guard(*this);
        printAsked = m_context.ui().previewPrint(printer(), [this, &drawn](QPrinter& shown) {
            drawn = previewContracts(m_context, m_state, shown);
        });
    }
    m_layoutAgain = false;
    layOutAgainOnShownPage();
    if (!drawn) {
        showFailure(m_context.ui(), u"The print preview could not be drawn."_s, drawn.failure(),
                    MessageButtons::Ok, MessageIcon::Exclamation, u"Print Preview"_s);
        return;
    }
    if (printAsked)
        print();
}

void ContractWindow::layOutAgainOnShownPage()
{
    // A printer run rebuilds the page start table for paper: lay the window out again and go
    // back to the page that was on show.
    const int shown = m_shownPage;
    refresh();
    finishLayout();
    m_shownPage = hasPage(shown) ? shown : 0;
    updatePagingButtons();
    m_pageArea->update();
}

void ContractWindow::exportPdf()
{
    if (m_layoutRunning)
        return;
    finishLayout();
    UiServices& ui = m_context.ui();
    const std::optional<QString> folder = ui.chooseFolder(u"Export PDF"_s);
    if (!folder)
        return;

    const QStringList lines = m_state.recordLines();
    if (lines.isEmpty()) {
        ui.message(u"There is no contract to export."_s, MessageButtons::Ok,
                   MessageIcon::Exclamation, u"Export PDF"_s);
        return;
    }
    const QString identifier = recordIdentifierTemplate(m_context.store()).value_or(QString());

    // A few records are written in a moment; more get a progress dialog whose Cancel stops the
    // export once the contracts being written are complete.
    std::unique_ptr<ProgressReporter> progress;
    PdfExportRun run;
    run.options.today = m_context.today();
    run.options.fillFields = m_context.exportConfigured();
    if (lines.size() > fewRecords) {
        progress = ui.showProgress(u"Export PDF"_s, int(lines.size()));
        run.options.documentStarted = [&](int record) {
            const QString name = contractDocumentName(m_state.contractType,
                                                      identifyRecord(lines.at(record), identifier));
            progress->setStep(
                record, u"Writing contract %1 of %2: %3"_s.arg(
                            QString::number(record + 1), QString::number(lines.size()), name));
        };
        run.stopRequested = [&] { return progress->stopRequested(); };
    }
    ExportReport report;
    {
        // A malformed record stops the filling of fields, as the window's own run does.
        const RunGuard guard(*this);
        report = exportContractsInParallel(m_context.store(), *folder, m_state.contractType,
                                           m_state.chosenAnswers(), lines, identifier, run);
        if (report.malformedRecord)
            reportMalformedRecord(m_context);
    }
    progress.reset();
    if (std::exchange(m_layoutAgain, false))
        refresh();

    const QString where = QDir::toNativeSeparators(*folder);
    QString text = report.files.size() == 1 ? u"1 PDF file was written to %1."_s.arg(where)
                                            : u"%1 PDF files were written to %2."_s.arg(
                                                  QString::number(report.files.size()), where);
    if (report.stopped)
        text = u"The export was cancelled. %1"_s.arg(text);
    showExportOutcome(ui, report, text, u"Export PDF"_s);
}

void ContractWindow::exportOdt()
{
    if (m_layoutRunning)
        return;
    finishLayout();
    const QString title = u"Export for Editing"_s;
    UiServices& ui = m_context.ui();
    const std::optional<QString> folder = ui.chooseFolder(title);
    if (!folder)
        return;

    const QStringList lines = m_state.recordLines();
    if (lines.isEmpty()) {
        ui.message(u"There is no contract to export."_s, MessageButtons::Ok,
                   MessageIcon::Exclamation, title);
        return;
    }
    const QString identifier = recordIdentifierTemplate(m_context.store()).value_or(QString());
    ExportReport report;
    {
        // As Export PDF: a malformed record stops the filling of fields.
        const RunGuard guard(*this);
        ExportOptions options;
        options.today = m_context.today();
        options.fillFields = m_context.exportConfigured();
        report = exportContractsToOdt(m_context.store(), *folder, m_state.contractType,
                                      m_state.chosenAnswers(), lines, identifier, options);
        if (report.malformedRecord)
            reportMalformedRecord(m_context);
    }
    if (std::exchange(m_layoutAgain, false))
        refresh();

    const QString where = QDir::toNativeSeparators(*folder);
    QString text = report.files.size() == 1 ? u"1 ODT file was written to %1."_s.arg(where)
                                            : u"%1 ODT files were written to %2."_s.arg(
                                                  QString::number(report.files.size()), where);
    showExportOutcome(ui, report, text, title);
}

void ContractWindow::showAgainOnSamePage()
{
    m_refreshOnShow = false;
    show();
    m_refreshOnShow = true;
    m_pageArea->update();
}

void ContractWindow::closeWithoutQuestion()
{
    m_closeWithoutQuestion = true;
    close();
    m_closeWithoutQuestion = false;
}

void ContractWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeControls();
    // The first layout happens when the window is shown; a minimised window lays out nothing.
    if (isVisible() && !isMinimized())
        refresh();
}

void ContractWindow::moveClearOfOtherContracts()
{
    // A new contract window opens where the last one did: step it down and right until no other
    // contract window sits at the same place.
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto taken = [&](const QPoint& place) {
        return std::any_of(windows.cbegin(), windows.cend(), [&](const QWidget* other) {
            return other != this && other->isVisible() && other->objectName() == objectName() &&
                   (other->pos() - place).manhattanLength() < cascadeStep / 2;
        });
    };
    QPoint place = pos();
    for (int step = 0; step < 20 && taken(place); ++step)
        place += QPoint(cascadeStep, cascadeStep);
    move(place);
}

void ContractWindow::showEvent(QShowEvent* event)
{
    if (!m_placed) {
        m_placed = true;
        moveClearOfOtherContracts();
    }
    QWidget::showEvent(event);
    // Each show may follow a new pass of the record loop: lay out what the state now holds.
    if (m_refreshOnShow && !event->spontaneous())
        refresh();
}

void ContractWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // What is hidden is laid out whole, so it shows whole when shown again without a refresh.
    if (!m_layoutRunning)
        finishLayout();
    if (m_ownerWaitsForHide && !event->spontaneous()) {
        m_ownerWaitsForHide = false;
        if (ContractOwner* owner = m_state.owner())
            owner->nextRecord();
    }
}

void ContractWindow::closeEvent(QCloseEvent* event)
{
    // A run in progress still reads the record file; the window can be closed once it is over.
    if (m_layoutRunning) {
        event->ignore();
        return;
    }
    if (!m_closeWithoutQuestion) {
        const MessageResult answer = m_context.ui().message(
            u"Do you want to close this contract ("_s + windowTitle() + u")?"_s,
            MessageButtons::YesNo, MessageIcon::Question, u"Exit Warning!"_s);
        if (answer != MessageResult::Yes) {
            event->ignore();
            return;
        }
    }
    event->accept();
    // The record file holds clients' data: it goes as soon as the contract is closed, and with
    // it what was left to lay out.
    dropLayout();
    m_state.closeRecordFile();
    m_state.removeRecordFile();
    if (isVisible()) {
        m_ownerWaitsForHide = true;
    } else if (ContractOwner* owner = m_state.owner()) {
        owner->nextRecord();
    }
}
