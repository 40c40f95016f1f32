#pragma once

#include <QString>

class AppContext;
class GenerationState;
class OutputSurface;

// Lays contract text out in lines and pages on an OutputSurface. It shares the layout cursor and
// the page start table of one GenerationState and reads the contract type and the office profile
// from the store of the AppContext.
//
// On the window the layout runs twice: invisibly over all records (buildContract, which calls
// outit and fills the page start table), then once for each page shown (partial, which finds the
// page's first piece from its table entry and draws from there). On a printer only outit runs,
// starting a new sheet at each page break.
class ContractLayout {
public:
    ContractLayout(GenerationState& state, AppContext& context);

    // Lays out one piece (`sentence`, already substituted, tagged `para`) during a generation run.
    // The caller sets state.lineLen to 0 first.
    void outit(const QString& sentence, const QString& para, OutputSurface& p);
    // Draws page `lpage` (from 0) on the window, header and footer included.
    void partial(int lpage, OutputSurface& window);
    // Draws the part of one piece that belongs to page `lpage`, from state.lineStart.
    void partoutit(const QString& sentence, const QString& para, int lpage, OutputSurface& window);
    // The contract header: office name, address, phone, the rules and "AGREEMENT".
    void drawHeader(OutputSurface& p);
    void printCentred(const QString& text, OutputSurface& p);
    // The footer of page `pageIndex` (from 0): the rule, the date and, on the window, the number.
    void drawFooter(OutputSurface& p, int pageIndex);

private:
    GenerationState& m_state;
    AppContext& m_context;
};

// The generation run: every record of the state's temporary record file, in order, laid out onto
// `p` with its header and the contract type's pieces for the state's responses. On the window it
// rebuilds the page start table and leaves shownPage 0; on a printer each record ends its own
// document (endDoc). A run over an empty record file lays out nothing and leaves the page start
// table empty.
void buildContract(GenerationState& state, AppContext& context, OutputSurface& p);
