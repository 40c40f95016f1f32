#pragma once

#include "generation/GenerationState.h"
#include "generation/LineBreaker.h"
#include "store/Result.h"
#include "store/StoreRows.h"

#include <QList>
#include <QString>

#include <optional>

class AppContext;
class OutputSurface;

// What a generation run reads from the store: the rows of the contract type and the office
// profile. Read once on the thread that owns the store connection, it can be handed to runs on
// other threads as plain values.
struct ContractSource {
    QList<ContractTypeRow> rows;
    UserInfoRow profile;
};

// The rows of `contractType` and the office profile from the store of `context`, as a run lays
// them out: a store without a profile row gives the blank profile. A Failure naming the store and
// the reason when either cannot be read or the type's rows are misnumbered, since a contract
// without its texts must not pass for one.
Result<ContractSource> readContractSource(AppContext& context, const QString& contractType);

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
// the page start table of one GenerationState and reads the contract type and the office profile
// from the store of the AppContext.
//
// On the window the layout runs twice: invisibly over all records (buildContract, which lays out
// every piece with layOutPiece and fills the page start table), then once for each page shown
// (drawPage, which finds the page's first piece from its table entry and draws from there). On a
// printer only the run happens, starting a new sheet at each page break.
class ContractLayout {
public:
    ContractLayout(GenerationState& state, AppContext& context);

    // Lays out one piece of text (placeholders already filled) during a generation run; a page
    // that breaks inside it gets a table entry naming `tag`. The caller sets state.lineLength to 0
    // first.
    void layOutPiece(const QString& piece, const PieceTag& tag, OutputSurface& surface);
    // Draws page `page` (from 0) on the window, header and footer included. When `page` is the
    // last page, or names no page at all (an empty run), the window's disableNext() is called
    // once; a page that names no page is left empty.
    void drawPage(int page, OutputSurface& window);
    // Draws the part of one piece that belongs to page `page`, from state.lineStart, and stops
    // where the next page begins (then sets state.pageDone and draws the footer).
    void drawPieceOnPage(const QString& piece, const PieceTag& tag, int page,
                         OutputSurface& window);
    // The contract header: the office profile's name, address and phone, then the title between
    // two rules.
    void drawHeader(OutputSurface& surface);
    void printCentred(const QString& text, OutputSurface& surface);
    // The footer of page `pageIndex` (from 0): the rule, the date and, on the window, the number.
    void drawFooter(OutputSurface& surface, int pageIndex);

    // The generation run onto `surface`; the free function buildContract() below runs it.
    Result<void> buildContract(OutputSurface& surface);

    // Takes the contract type's rows and the office profile from `source` instead of the store
    // from now on, so that the layout can run where the store may not be used.
    void useSource(const ContractSource& source) { m_givenSource = source; }

private:
    // Reads the office profile and the contract type for a run; a Failure naming the store and
    // the reason when either cannot be read or the type's rows are misnumbered.
    Result<void> readRunSources();
    QString substitute(const NullableText& column, int pageIndex, bool fillFields) const;
    bool fillsFieldsOfPage(int page) const;
    QList<ContractTypeRow> contractRows();
    UserInfoRow officeProfile();
    void signalLastPage(OutputSurface& window);

    GenerationState& m_state;
    AppContext& m_context;
    LineBreaker m_breaker;
    // Read once per generation run, not once per record.
    std::optional<UserInfoRow> m_runProfile;
    std::optional<QList<ContractTypeRow>> m_runRows;
    // Rows and profile read ahead by the caller (useSource()); the store is not read then.
    std::optional<ContractSource> m_givenSource;
    // disableNext() was called for the page being drawn.
    bool m_lastPageSignalled = false;
};

// The generation run: every record of the state's temporary record file, in order, laid out onto
// `surface` with its header and the contract type's pieces for the state's responses. On the window
// it rebuilds the page start table and leaves shownPage 0; on a printer each record ends its own
// document (endDocument), which ends with the footer. A run over an empty record file, or one that
// cannot be read, lays out nothing and leaves the page start table empty. So does a run whose
// contract type or office profile cannot be read from the store, or whose type's rows are
// misnumbered (see contractTypeRowsProblem()): then the Failure says which, naming the store file.
Result<void> buildContract(GenerationState& state, AppContext& context, OutputSurface& surface);

// The number of pages the last window run laid out: one less than the page start table holds
// (its last entry is the empty one after the last page); 0 when the run laid out nothing.
int laidOutPages(const GenerationState& state);
