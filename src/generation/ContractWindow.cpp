#include "generation/ContractWindow.h"

#include "generation/ContractLayout.h"
#include "generation/ExportFile.h"
#include "generation/PainterSurface.h"
#include "generation/ParallelPdfExport.h"
#include "generation/PdfExport.h"
#include "generation/Printing.h"
#include "shell/AppContext.h"
#include "shell/ProgressReporter.h"
#include "shell/Twips.h"
#include "shell/TwipsLayout.h"
#include "shell/UiServices.h"
#include "shell/WindowPlacement.h"
#include "store/UserInfo.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Window and control geometry in twips. The button row keeps its left buttons where they are and
// its right buttons at a fixed distance from the right edge; it sits just above the bottom edge.
constexpr int initialWidth = 9480;
constexpr int initialHeight = 5820;
constexpr int smallestWidth = 9480; // the six buttons side by side
constexpr int smallestHeight = 4000;
constexpr int buttonWidth = 1425;
constexpr int buttonHeight = 415;
constexpr int buttonBottomMargin = 120;
constexpr int nextLeft = 0;
constexpr int prevLeft = 1485;
constexpr int refreshLeft = 3090;
constexpr int printFromRight = 4890;

// Printing or exporting more records than this shows a progress dialog with a Cancel.
constexpr qsizetype fewRecords = 3;
constexpr int saveFromRight = 3285;
constexpr int closeFromRight = 1680;

const QString refreshingCaption = u"Refreshing Contract ..."_s;

QFont windowFont(double points)
{
    QFont font(u"MS Sans Serif"_s);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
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

    const auto addShortcut = [this](const QKeySequence& keys, QPushButton* button) {
        auto* action = new QAction(this);
        action->setShortcut(keys);
        connect(action, &QAction::triggered, button, &QPushButton::animateClick);
        addAction(action);
    };
    addShortcut(QKeySequence(Qt::Key_PageDown), m_nextButton);
    addShortcut(QKeySequence(Qt::Key_PageUp), m_previousButton);
    addShortcut(QKeySequence(Qt::Key_F5), m_refreshButton);
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), m_printButton);
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), m_saveButton);

    // Right-click anywhere on the window (the buttons pass the request on) offers the export.
    m_exportPdf = new QAction(u"Export PDF..."_s, this);
    m_exportPdf->setObjectName(u"actExportPdf"_s);
    m_exportPdf->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    connect(m_exportPdf, &QAction::triggered, this, &ContractWindow::exportPdf);
    addAction(m_exportPdf);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    m_pageArea->setToolTip(u"Right-click for Export PDF..."_s);

    const TwipsLayout twips(*this);
    setMinimumSize(twips.size(smallestWidth, smallestHeight));
    twips.resizeWindow(initialWidth, initialHeight);
    placeControls();
    centreOnScreen(*this);
}

ContractWindow::~ContractWindow()
{
    m_state.removeRecordFile();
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

    // The page is the whole client area; the buttons lie on it below the footer.
    m_pageArea->setGeometry(rect());
}

void ContractWindow::setSaveHandler(SaveHandler handler)
{
    m_saveHandler = std::move(handler);
    m_saveButton->setEnabled(bool(m_saveHandler));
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
    m_nextButton->setEnabled(hasPage(m_state.shownPage) && hasPage(m_state.shownPage + 1));
    m_previousButton->setEnabled(hasPage(m_state.shownPage) && m_state.shownPage >= 1);
}

void ContractWindow::drawPage(OutputSurface& surface)
{
    surface.setDisableNextHandler([this] { m_nextButton->setEnabled(false); });
    if (!hasPage(m_state.shownPage)) {
        surface.clearPage();
        return;
    }
    ContractLayout(m_state, m_context).drawPage(m_state.shownPage, surface);
}

void ContractWindow::refresh()
{
    setWindowTitle(refreshingCaption);
    if (m_context.exportConfigured())
        m_state.closeRecordFile();

    // The invisible run only measures: the same fonts as the drawing, no painter.
    PainterSurface surface(OutputSurface::Kind::Window, pageSizeInTwips());
    buildContract(m_state, m_context, surface);

    m_state.shownPage = 0;
    updatePagingButtons();
    m_pageArea->update();
    setWindowTitle(m_state.contractType + u" Contract"_s);
}

void ContractWindow::nextPage()
{
    if (!hasPage(m_state.shownPage + 1))
        return;
    ++m_state.shownPage;
    updatePagingButtons();
    m_pageArea->update();
}

void ContractWindow::previousPage()
{
    if (m_state.shownPage <= 0 || !hasPage(m_state.shownPage - 1))
        return;
    --m_state.shownPage;
    updatePagingButtons();
    m_pageArea->update();
}

void ContractWindow::save()
{
    if (m_saveHandler)
        m_saveHandler(*this);
}

void ContractWindow::print()
{
    UiServices& ui = m_context.ui();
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

    if (m_context.exportConfigured())
        m_state.closeRecordFile();

    // One print job per record, each named after the contract and the record it holds. More
    // than a few get a progress dialog whose Cancel stops after the job being printed.
    const qsizetype records = readExportLines(m_state.recordFilePath).valueOr({}).size();
    PrintProgress progress;
    std::unique_ptr<ProgressReporter> reporter;
    if (records > fewRecords) {
        reporter = ui.showProgress(u"Print"_s, int(records));
        progress.reporter = reporter.get();
    }
    const Result<void> printed = printContracts(m_context, m_state, printer(), &progress);
    reporter.reset();

    // The printer run rebuilt the page start table for paper: lay the window out again and go
    // back to the page that was on show.
    const int shown = m_state.shownPage;
    refresh();
    m_state.shownPage = hasPage(shown) ? shown : 0;
    updatePagingButtons();
    if (wasVisible)
        showAgainOnSamePage();

    if (!printed)
        ui.message(u"The contracts could not be printed.\n"_s + printed.failure().message,
                   MessageButtons::Ok, MessageIcon::Exclamation);
    else if (progress.stopped)
        ui.message(
            u"Printing was cancelled: %1 of %2 contracts were printed."_s.arg(progress.jobsBegun)
                .arg(records),
            MessageButtons::Ok, MessageIcon::None, u"Print"_s);
}

void ContractWindow::exportPdf()
{
    UiServices& ui = m_context.ui();
    const std::optional<QString> folder = ui.chooseFolder(u"Export PDF"_s);
    if (!folder)
        return;

    const QStringList lines = readExportLines(m_state.recordFilePath).valueOr({});
    if (lines.isEmpty()) {
        ui.message(u"There is no contract to export."_s, MessageButtons::Ok,
                   MessageIcon::Exclamation, u"Export PDF"_s);
        return;
    }
    const QString identifier = recordIdentifierTemplate(m_context.storeDb()).value_or(QString());

    // A few records are written in a moment; more get a progress dialog whose Cancel stops the
    // export once the contracts being written are complete.
    std::unique_ptr<ProgressReporter> progress;
    PdfExportRun run;
    if (lines.size() > fewRecords) {
        progress = ui.showProgress(u"Export PDF"_s, int(lines.size()));
        run.documentStarted = [&](int record) {
            const QString name = contractDocumentName(m_state.contractType,
                                                      identifyRecord(lines.at(record), identifier));
            progress->setStep(
                record,
                u"Writing contract %1 of %2: %3"_s.arg(record + 1).arg(lines.size()).arg(name));
        };
        run.stopRequested = [&] { return progress->stopRequested(); };
    }
    const PdfExportReport report = exportContractsInParallel(
        m_context, *folder, m_state.contractType, m_state.responses(), lines, identifier, run);
    progress.reset();

    const QString where = QDir::toNativeSeparators(*folder);
    QString text = report.files.size() == 1
                       ? u"1 PDF file was written to %1."_s.arg(where)
                       : u"%1 PDF files were written to %2."_s.arg(report.files.size()).arg(where);
    if (report.stopped)
        text = u"The export was cancelled. %1"_s.arg(text);
    if (!report.outcome)
        text = u"The export stopped: %1\n%2"_s.arg(report.outcome.failure().message, text);
    ui.message(text, MessageButtons::Ok,
               report.outcome ? MessageIcon::None : MessageIcon::Exclamation, u"Export PDF"_s);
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

void ContractWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each show may follow a new pass of the record loop: lay out what the state now holds.
    if (m_refreshOnShow && !event->spontaneous())
        refresh();
}

void ContractWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_ownerWaitsForHide && !event->spontaneous()) {
        m_ownerWaitsForHide = false;
        if (ContractOwner* owner = m_state.owner())
            owner->nextRecord();
    }
}

void ContractWindow::closeEvent(QCloseEvent* event)
{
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
    // The record file holds clients' data: it goes as soon as the contract is closed.
    m_state.closeRecordFile();
    m_state.removeRecordFile();
    if (isVisible()) {
        m_ownerWaitsForHide = true;
    } else if (ContractOwner* owner = m_state.owner()) {
        owner->nextRecord();
    }
}
