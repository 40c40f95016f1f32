#pragma once

#include "generation/GenerationState.h"

#include <QSizeF>
#include <QWidget>

#include <functional>
#include <memory>

class AppContext;
class OutputSurface;
class QAction;
class QPrinter;
class QPushButton;

// The contract window: shows the laid-out contracts of its GenerationState one page at a time,
// lets the user page through them, lays them out again on request and on every change of size,
// prints them (one print job per record), exports them as PDF files or as OpenDocument text
// files for editing, and hosts Save.
//
// Pages are never stored as pictures. A refresh runs buildContract invisibly over the page area,
// at its size in twips, with the same font metrics as the drawing; the only thing kept is the page
// start table, and every paint draws the page on show from its entry with
// ContractLayout::drawPage().
//
// Lifecycle. The window is a top-level window (also when it has a parent) and is NOT deleted when
// it closes: closing hides it, so the record loop can fill the same state and show the same window
// again for its next pass; every show lays the contracts out afresh. Whoever creates the window
// deletes it when done with it: the record loop when the loop ends (until then the main window
// counts it, shown or hidden, as an open contract); a caller that shows it only once may set
// Qt::WA_DeleteOnClose itself.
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
    AppContext& context() { return m_context; }

    // What Save does; Save stays disabled while no handler is set.
    void setSaveHandler(SaveHandler handler);

    // Lays the contracts out again on the page area and shows page 1; the caption says so while
    // the run lasts.
    void refresh();
    // Shows the next or the previous page; nothing happens where there is no such page.
    void nextPage();
    void previousPage();
    // Asks for a printer, prints one job per record on it, then lays the window out again on the
    // page that was on show.
    void print();
    // Asks for a folder and writes one PDF file per record into it.
    void exportPdf();
    // Asks for a folder and writes one OpenDocument text file per record into it, for editing.
    void exportOdt();
    // Runs the save handler.
    void save();

    // The printer that print() uses; it keeps the user's choice from one print to the next.
    QPrinter& printer();

    // Size of the page area in twips at the screen's logical resolution.
    QSizeF pageSizeInTwips() const;
    // Draws the page on show (state().shownPage) onto `surface`, as painting the page area does:
    // an empty page when the page start table has no such page.
    void drawPage(OutputSurface& surface);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class PageArea;

    QPushButton* addButton(const QString& name, const QString& caption, bool large);
    void placeControls();
    bool hasPage(int page) const;
    void updatePagingButtons();
    void closeWithoutQuestion();
    void showAgainOnSamePage();

    AppContext& m_context;
    GenerationState m_state;
    SaveHandler m_saveHandler;
    std::unique_ptr<QPrinter> m_printer;

    PageArea* m_pageArea = nullptr;
    QPushButton* m_nextButton = nullptr;
    QPushButton* m_previousButton = nullptr;
    QPushButton* m_refreshButton = nullptr;
    QPushButton* m_printButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QAction* m_exportPdf = nullptr;
    QAction* m_exportOdt = nullptr;

    bool m_closeWithoutQuestion = false; // cmdClose is closing the window
    bool m_ownerWaitsForHide = false;    // a close went through; tell the owner once hidden
    bool m_refreshOnShow = true;         // false while print() shows the window again
};
