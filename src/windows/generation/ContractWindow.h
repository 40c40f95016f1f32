#pragma once

#include "generation/ContractLayout.h"
#include "generation/GenerationState.h"

#include <QSizeF>
#include <QWidget>

#include <functional>
#include <memory>

class AppContext;
class OutputSurface;
class PainterSurface;
class QAction;
class QKeySequence;
class QLabel;
class QPrinter;
class QPushButton;
class QTimer;

// The contract window: shows the laid-out contracts of its GenerationState one page at a time,
// lets the user page through them, lays them out again on request and on every change of size,
// prints them (one print job per record), exports them as PDF files or as OpenDocument text
// files for editing, lets the user change the answers, and hosts Save.
//
// Pages are never stored as pictures. A refresh reads the contract type and the office profile
// once and runs the layout invisibly over the page area, at its size in twips, with the same font
// metrics as the drawing; what is kept is the page start table and what the run read, and every
// paint draws the page on show from its entry with ContractLayout::drawPage().
//
// Lifecycle. The window is a top-level window (also when it has a parent) and is NOT deleted when
// it closes: closing hides it, so the record loop can fill the same state and show the same window
// again for its next pass; every show lays the contracts out afresh. Whoever creates the window
// deletes it when done with it: the record loop when the loop ends (until then the main window
// counts it, shown or hidden, as an open contract); a caller that shows it only once may set
// Qt::WA_DeleteOnClose itself.
//
// Runs never nest: while a layout, printing or an export runs over the state (a message about a
// malformed record can let events in), a resize or Refresh only asks for one more layout after the
// run, and paging, printing, exporting, saving and closing wait for the run to end.
//
// Closing from the frame asks the user first, and a No keeps everything as it was; the window's
// own Close button asks nothing. Every close that goes through removes the temporary record file
// and, once the window is hidden, calls nextRecord() on the state's owner, if any.
class ContractWindow : public QWidget {
    Q_OBJECT

public:
    using SaveHandler = std::function<void(ContractWindow&)>;

    explicit ContractWindow(AppContext& context, QWidget* parent = nullptr);
    ~ContractWindow() override;

    GenerationState& state() { return m_state; }
    // The page on show, from 0; the window alone moves it.
    int shownPage() const { return m_shownPage; }
    AppContext& context() { return m_context; }

    // What Save does; Save stays disabled while no handler is set.
    void setSaveHandler(SaveHandler handler);

    // Lays the contracts out again on the page area and shows page 1; the caption says so while
    // the run lasts. The first records are laid out at once and page 1 is shown; the rest follow
    // a few at a time while the window waits for input, and the paging buttons follow the pages
    // as they come. Paging past the pages laid out so far, Last Page, printing, the exports and
    // Change Answers first lay out what is left.
    void refresh();
    // Every record of the last refresh has been laid out (or the run stopped).
    bool isLaidOut() const { return !m_run; }
    // Lays out at once what the last refresh has still to lay out.
    void finishLayout();
    // Shows the next or the previous page; nothing happens where there is no such page.
    void nextPage();
    void previousPage();
    // Shows the first or the last page.
    void firstPage();
    void lastPage();
    // Asks for a printer, prints one job per record on it, then lays the window out again on the
    // page that was on show. Without any printer installed it says so and points to Export PDF.
    void print();
    // Shows the pages as print() would print them on the printer chosen last; printing from the
    // preview goes on as print() does.
    void printPreview();
    // Asks for a folder and writes one PDF file per record into it.
    void exportPdf();
    // Asks for a folder and writes one OpenDocument text file per record into it, for editing.
    void exportOdt();
    // Walks the questions again in the question dialog, each opening on the answer in use (none
    // for a question added or changed since the answers were given, which a message names first).
    // Cancel anywhere leaves the contract as it was; finishing takes the new answers and lays the
    // same records out again from page 1. The window holds one answer list for all its records:
    // in the record loop's separate mode that is the record on show. Nothing happens while a
    // layout, printing or an export runs.
    void changeAnswers();
    // Runs the save handler.
    void save();
    // A short note in the window's button row ("Saved as ..."), gone after a few seconds.
    void showStatus(const QString& text);

    // The printer that print() uses; it keeps the user's choice from one print to the next.
    QPrinter& printer();

    // Size of the page area in twips at the screen's logical resolution.
    QSizeF pageSizeInTwips() const;
    // Draws the page on show (shownPage()) onto `surface`, as painting the page area does:
    // an empty page when the page start table has no such page.
    void drawPage(OutputSurface& surface);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class PageArea;
    class RunGuard;

    QPushButton* addButton(const QString& name, const QString& caption, bool large);
    QAction* addCommand(const QString& name, const QString& caption, const QKeySequence& keys);
    void buildCommands();
    void placeControls();
    bool hasPage(int page) const;
    void showPage(int page);
    void updatePagingButtons();
    void disableNext();
    void layOutAgainOnShownPage();
    void moveClearOfOtherContracts();
    void closeWithoutQuestion();
    void showAgainOnSamePage();
    enum class Chunk { FirstPages, Some, All };
    void continueLayout(Chunk chunk);
    void dropLayout();

    AppContext& m_context;
    GenerationState m_state;
    // What the last refresh laid out: every page is drawn from it, never from a new reading.
    Result<ContractSource> m_source = ContractSource{};
    SaveHandler m_saveHandler;
    std::unique_ptr<QPrinter> m_printer;
    // The refresh whose records are still being laid out, and the surface it measures on.
    std::unique_ptr<PainterSurface> m_runSurface;
    std::unique_ptr<ContractLayout> m_run;
    QTimer* m_layoutTimer = nullptr;

    PageArea* m_pageArea = nullptr;
    QPushButton* m_nextButton = nullptr;
    QPushButton* m_previousButton = nullptr;
    QPushButton* m_refreshButton = nullptr;
    QPushButton* m_printButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QLabel* m_statusLabel = nullptr;
    QTimer* m_statusTimer = nullptr;

    // The window's commands: its keys, and its context menu in this order.
    QAction* m_nextPage = nullptr;
    QAction* m_previousPage = nullptr;
    QAction* m_firstPage = nullptr;
    QAction* m_lastPage = nullptr;
    QAction* m_refresh = nullptr;
    QAction* m_print = nullptr;
    QAction* m_printPreview = nullptr;
    QAction* m_exportPdf = nullptr;
    QAction* m_exportOdt = nullptr;
    QAction* m_changeAnswers = nullptr;
    QAction* m_save = nullptr;

    bool m_closeWithoutQuestion = false; // cmdClose is closing the window
    bool m_ownerWaitsForHide = false;    // a close went through; tell the owner once hidden
    bool m_refreshOnShow = true;         // false while print() shows the window again
    bool m_placed = false;               // moved clear of other contract windows on first show
    bool m_layoutRunning = false;        // a run over m_state is in progress
    bool m_layoutAgain = false;          // a layout was asked for during that run
    int m_shownPage = 0;                 // the page on show, from 0; 0 after every layout
};
