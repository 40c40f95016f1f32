#pragma once

#include "generation/GenerationState.h"
#include "generation/LineBreaker.h"
#include "generation/Placeholders.h"
#include "store/Result.h"
#include "store/StoreRows.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class OutputSurface;
class Store;

// What a generation run reads from the store: the rows of the contract type and the office
// profile. Read once on the thread that owns the store connection, it can be handed to runs on
// other threads as plain values.
struct ContractSource {
    QList<ContractTypeRow> rows;
    OfficeProfileRow profile;
};

// The rows of `contractType` and the office profile from `store`, as a run lays them out: a store
// without a profile row gives the blank profile. A Failure naming the store and the reason when
// either cannot be read or the type's rows are misnumbered, since a contract without its texts
// must not pass for one.
Result<ContractSource> readContractSource(Store& store, const QString& contractType);

// What a generation run over `state` lays out from: readContractSource() of the state's contract
// type, or nothing at all for a run without records, which reads nothing whatever the store holds.
// The window keeps what its last run read and draws every page from it, so a page shows the text
// its page table was measured on even when the type has changed in the store meanwhile.
Result<ContractSource> contractSourceFor(const GenerationState& state, Store& store);

// What a generation run met on its way besides its pages.
struct RunReport {
    // A record line held a lone-quote field: that record was laid out without its fields and no
    // record after it. The caller shows malformedRecordMessage() and fills no fields from then on.
    bool malformedRecord = false;
};

// Where one run or the drawing of one page stands.
struct LayoutCursor {
    // The page being laid out, from 1; its table entry is pageNumber - 1.
    int pageNumber = 1;
    // The record being laid out, from 0.
    int recordIndex = 0;
    // The question row being laid out or drawn, from 0 for the first row after the opening row.
    int questionIndex = 0;
    // Position, from 1, of the current line's first character in the piece.
    qsizetype lineStart = 1;
    // Characters of the current line; set to 0 before each piece.
    qsizetype lineLength = 0;
    // The page being drawn is complete.
    bool pageDone = false;
};

// One body line as drawPage() draws it: the piece and question row it belongs to, its first
// character (from 1) and length in the filled piece, and the surface's position before it was
// drawn, where its top-left corner stands.
struct DrawnLine {
    PieceTag tag;
    int row = 0;
    qsizetype start = 1;
    qsizetype length = 0;
    double left = 0;
    double top = 0;
};

// Where text goes on a surface, in twips, from the surface's kind and size. On paper the surface is
// the printable area and the body has equal margins left and right within it.
struct PageGeometry {
    double bodyLeft;    // left edge of every body line
    double wrapLimit;   // a line must be narrower than this
    double pageBreakY;  // the page breaks when, after a line, currentY is greater than this
    double footerRuleY; // height of the footer's rule
};
PageGeometry pageGeometry(const OutputSurface& surface);

// Lays contract text out in lines and pages on an OutputSurface. It shares the layout cursor and
// the page start table of one GenerationState and lays out the contract type's rows and the office
// profile it is given, with the date it is given in the footer.
//
// On the window the layout runs twice: invisibly over all records (buildContract, which lays out
// every piece with layOutPiece and fills the page start table), then once for each page shown
// (drawPage, which finds the page's first piece from its table entry and draws from there). On a
// printer only the run happens, starting a new sheet at each page break.
class ContractLayout {
public:
    // `source` is the contract type's rows and the office profile, or why they could not be read
    // (a run then lays out nothing and returns that failure; pages draw without rows). Fields are
    // filled from the records when `fillFields` is true (an export file is configured).
    ContractLayout(GenerationState& state, Result<ContractSource> source, QDate today,
                   bool fillFields);

    // Lays out one piece of text (placeholders already filled) during a generation run; a page
    // that breaks inside it gets a table entry naming `tag`. An empty piece, or a single space,
    // lays out nothing and leaves the cursor as it is.
    void layOutPiece(const QString& piece, const PieceTag& tag, OutputSurface& surface);
    // Draws page `page` (from 0) on the window, header and footer included. When `page` is the
    // last page, or names no page at all (an empty run), the window's disableNext() is called
    // once; a page that names no page is left empty.
    void drawPage(int page, OutputSurface& window);
    // Draws the part of one piece that belongs to page `page`, from the cursor's lineStart, and
    // stops where the next page begins (then sets the cursor's pageDone and draws the footer).
    void drawPieceOnPage(const QString& piece, const PieceTag& tag, int page,
                         OutputSurface& window);
    // The contract header: the office profile's name, address and phone, then the title between
    // two rules.
    void drawHeader(OutputSurface& surface);
    void printCentred(const QString& text, OutputSurface& surface);
    // The footer of page `pageIndex` (from 0): the rule, the date and, on the window, the number.
    void drawFooter(OutputSurface& surface, int pageIndex);

    // The generation run onto `surface`; the free function buildContract() below runs it. The
    // layout needs no store, so it can run on any thread. It is startRun(), layOutNextRecord()
    // until that returns false, and finishRun().
    Result<RunReport> buildContract(OutputSurface& surface);

    // The same run one record at a time, so that a window can show its first pages while the rest
    // is still to be laid out. startRun() empties the page start table and starts reading the
    // records; each layOutNextRecord() lays out one record onto `surface` (the same surface every
    // time) and returns whether the run goes on; finishRun() ends the run, closing the record
    // file, and gives what buildContract() gives. Between two records the table holds every page
    // of the records laid out so far and the empty entry after the last of them, so any page laid
    // out so far can be drawn. A run that fails (type unreadable, a contract too long) ends there,
    // and finishRun() gives the failure.
    void startRun(OutputSurface& surface);
    bool layOutNextRecord(OutputSurface& surface);
    Result<RunReport> finishRun();
    // The run in steps has laid out every record, or stopped.
    bool runOver() const { return m_run.over; }

    // Where the last run or page drawing stands, or where it stopped.
    const LayoutCursor& cursor() const { return m_cursor; }

    // Hears every body line that drawPage() draws, just before it is drawn; none by default.
    void setLineObserver(std::function<void(const DrawnLine&)> observer)
    {
        m_lineObserver = std::move(observer);
    }

private:
    QString substitute(const NullableText& column, int pageIndex, bool fillFields) const;
    bool fillsFieldsOfPage(int page) const;
    const QList<ContractTypeRow>& contractRows() const;
    const OfficeProfileRow& officeProfile() const;
    void signalLastPage(OutputSurface& window);
    void noteLine(const PieceTag& tag, const OutputSurface& window) const;

    // The line lengths of `piece` as layOutPiece() breaks it on `surface` in its current font.
    const QList<qsizetype>& pieceLines(const QString& piece, const OutputSurface& surface,
                                       double wrapLimit);
    double headerTextWidth(const QString& text, OutputSurface& surface);
    // The placeholders of one of the run's row texts, found once per run.
    const QList<PlaceholderSpan>& placeholdersOf(const NullableText& text);

    GenerationState& m_state;
    Result<ContractSource> m_source;
    QDate m_today;
    bool m_fillFields = true;
    LineBreaker m_breaker;
    LayoutCursor m_cursor;
    // disableNext() was called for the page being drawn.
    bool m_lastPageSignalled = false;
    std::function<void(const DrawnLine&)> m_lineObserver;

    // The run in steps.
    struct RunProgress {
        bool over = true;
        bool fillFields = true; // false after a malformed record line
        Result<RunReport> outcome = RunReport{};
    };
    RunProgress m_run;

    // Line lengths of the pieces laid out in this run, by their text: most pieces of a contract
    // come back unchanged in every record, and a piece breaks into the same lines wherever it
    // starts. Kept for one surface, font and wrap limit.
    struct BrokenPieces {
        const OutputSurface* surface = nullptr;
        QString fontName;
        double fontSize = 0;
        bool fontBold = false;
        double wrapLimit = 0;
        QHash<QString, QList<qsizetype>> lines;
    };
    BrokenPieces m_broken;
    // Widths of the header's texts, which every record repeats: text, font and surface.
    struct HeaderWidth {
        const OutputSurface* surface;
        QString fontName;
        double fontSize;
        bool fontBold;
        QString text;
        double width;
    };
    QList<HeaderWidth> m_headerWidths;
    QHash<const NullableText*, QList<PlaceholderSpan>> m_placeholders;
};

// The generation run: every record of the state's temporary record file, in order, laid out onto
// `surface` with its header and the contract type's pieces for the state's chosenAnswers. On the
// window it rebuilds the page start table; on a printer each record ends its own document
// (endDocument), which ends with the footer. A run over an empty record file, or one that cannot be
// read, lays out nothing and leaves the page start table empty. So does a run whose contract type
// or office profile cannot be read from the store, or whose type's rows are misnumbered (see
// contractTypeRowsProblem()): then the Failure says which, naming the store file. The contract type
// and the office profile are read from `store` only when there are records; `today` is the footer's
// date and `fillFields` says whether an export file is configured. The run changes no setting of
// the program: a malformed record line is told in the RunReport.
Result<RunReport> buildContract(GenerationState& state, Store& store, QDate today, bool fillFields,
                                OutputSurface& surface);

// The number of pages the last window run laid out: one less than the page start table holds
// (its last entry is the empty one after the last page); 0 when the run laid out nothing.
int laidOutPages(const GenerationState& state);
