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

// The contract window (conform): shows the laid-out contracts of its GenerationState one page at a
// time, lets the user page through them, lays them out again on Refresh and on every change of
// size, prints them (one print job per record), exports them as PDF files and hosts Save.
//
// Pages are never stored as pictures. Refresh runs buildContract invisibly over the page area, at
// its size in twips, with the same font metrics as the drawing; the only thing kept is the page
// start table, and every paint draws the page on show from its entry with
// ContractLayout::partial().
//
// Controls, in their row at the bottom: cmdnext "Next Page", cmdprev "Previous Page", cmdrefresh
// "Refresh", cmdprint "Print", cmdsave "Save", cmdClose "Close". "Export PDF..." is an action
// (actExportPdf, Ctrl+E) in the window's context menu: right-click anywhere on the window.
// Keyboard: Page Down / Page Up page, F5 refreshes, Ctrl+P prints, Ctrl+S saves.
//
// Lifecycle. The window is a top-level window (also when it has a parent) and is NOT deleted when
// it closes: closing hides it, so the record loop can fill the same state and show the same window
// again for its next pass; every show lays the contracts out afresh. Whoever creates the window
// deletes it when done with it: the record loop when the loop ends (the main window counts every
// existing window named "conform", shown or hidden, as an open contract), a caller that shows it
// only once may set Qt::WA_DeleteOnClose itself.
//
// Closing: cmdClose closes without a question; the frame's close box (or close()) first asks
// "Do you want to close this contract (<caption>)?" and No keeps everything as it was. Every close
// that goes through releases and removes the temporary record file (the state's recordFilePath)
// and, once the window is hidden, calls nextRecord() on the state's owner, if any.
class ContractWindow : public QWidget {
    Q_OBJECT

public:
    using SaveHandler = std::function<void(ContractWindow&)>;

    explicit ContractWindow(AppContext& context, QWidget* parent = nullptr);
    ~ContractWindow() override;

    GenerationState& state() { return m_state; }
    AppContext& context() { return m_context; }

    // What cmdsave does; cmdsave stays disabled while no handler is set.
    void setSaveHandler(SaveHandler handler);

    // Refresh (cmdrefresh): lays the contracts out again on the page area and shows page 1. The
    // caption reads "Refreshing Contract ..." while the run lasts, then the type and " Contract".
    void refresh();
    // Next Page and Previous Page; nothing happens where there is no such page.
    void nextPage();
    void previousPage();
    // Print (cmdprint): the printer dialog, one print job per record on the chosen printer, then
    // the window laid out again on the page that was on show.
    void print();
    // Export PDF...: a folder dialog, then one PDF file per record in that folder.
    void exportPdf();
    // Save (cmdsave): runs the save handler.
    void save();

    // The printer that print() uses; it keeps the user's choice from one print to the next.
    QPrinter& printer();

    // Size of the page area in twips at the screen's logical resolution: the Width and Height of
    // the window surface.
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

    bool m_closeWithoutQuestion = false; // cmdClose is closing the window
    bool m_ownerWaitsForHide = false;    // a close went through; tell the owner once hidden
    bool m_refreshOnShow = true;         // false while print() shows the window again
};
