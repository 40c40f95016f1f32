#include "generation/ContractLayout.h"

#include "generation/ContractText.h"
#include "generation/GenerationState.h"
#include "generation/OutputSurface.h"
#include "store/ContractTypeTables.h"
#include "store/OfficeProfileTable.h"
#include "store/Store.h"
#include "store/UserInfo.h"

#include <QLocale>

#include <algorithm>
#include <span>

using namespace Qt::StringLiterals;

namespace {

const QString bodyFace = u"Arial"_s;
constexpr double bodyFontSize = 9;

// Distance of the header's rules from the text around them.
constexpr double headerGap = 70;

// Left edge of every body line. On paper the lines keep the same distance from the right edge of
// the printable area, so the text sits in the middle of the sheet.
constexpr double bodyIndent = 300;

void setBodyFont(OutputSurface& surface)
{
    surface.setFontName(bodyFace);
    surface.setFontSize(bodyFontSize);
    surface.setFontBold(false);
}

// The answer number (1 to 7) chosen for question row `row`, or 0 when the response list has no
// usable answer for it (too short, or a value outside 1 to 7).
int chosenAnswer(const GenerationState& state, qsizetype row)
{
    return chosenAnswer(state.chosenAnswers(), row);
}

// The answer number (1 to 7) of the answer text `tag` names, or 0 when it names another piece.
int answerOfTag(const PieceTag& tag)
{
    if (tag.piece != Piece::Answer || tag.answer < 1 || tag.answer > maxAnswers)
        return 0;
    return tag.answer;
}

} // namespace

PageGeometry pageGeometry(const OutputSurface& surface)
{
    const double width = surface.width();
    const double height = surface.height();
    if (surface.isPrinter())
        return {bodyIndent, width - 2 * bodyIndent, height - 1550, height - 1225};
    // A window page breaks early enough that its last body line (9 points, about 207 twips) ends
    // some 75 twips (5 pixels) above the footer's rule instead of touching it.
    return {bodyIndent, width - 1100, height - 1555, height - 1270};
}

ContractLayout::ContractLayout(GenerationState& state, Result<ContractSource> source, QDate today,
                               bool fillFields)
    : m_state(state), m_source(std::move(source)), m_today(today), m_fillFields(fillFields)
{
}

QString ContractLayout::substitute(const NullableText& column, int pageIndex, bool fillFields) const
{
    return m_state.fillPlaceholders(textOrEmpty(column), pageIndex, fillFields);
}

const QList<ContractTypeRow>& ContractLayout::contractRows() const
{
    static const QList<ContractTypeRow> none;
    return m_source ? m_source->rows : none;
}

const OfficeProfileRow& ContractLayout::officeProfile() const
{
    static const OfficeProfileRow blank;
    return m_source ? m_source->profile : blank;
}

// ---- Laying out a piece during a run ------------------------------------------------------------

void ContractLayout::layOutPiece(const QString& piece, const PieceTag& tag, OutputSurface& surface)
{
    if (piece.isEmpty() || piece == u" "_s)
        return;

    GenerationState& state = m_state;
    const PageGeometry geometry = pageGeometry(surface);
    const qsizetype lastVisible = lastVisiblePosition(piece);

    m_cursor.lineStart = 1;
    m_breaker.startPiece(piece);
    m_cursor.lineLength =
        m_breaker.breakLine(surface, piece, m_cursor.lineStart, geometry.wrapLimit);
    while (true) {
        surface.setCurrentX(geometry.bodyLeft);
        surface.printLine(printedLine(piece, m_cursor.lineStart, m_cursor.lineLength));

        const qsizetype next = m_cursor.lineStart + m_cursor.lineLength;
        if (next > lastVisible)
            return;

        // A page breaks only between two lines of one piece.
        if (surface.currentY() > geometry.pageBreakY) {
            if (surface.isPrinter()) {
                surface.newPage();
            } else {
                state.resizePageStarts(m_cursor.pageNumber + 1);
                state.setPageStart(m_cursor.pageNumber,
                                   {tag, m_cursor.questionIndex, next, m_cursor.recordIndex});
                ++m_cursor.pageNumber;
                surface.clearPage();
            }
        }

        m_cursor.lineStart = next;
        m_cursor.lineLength =
            m_breaker.breakLine(surface, piece, m_cursor.lineStart, geometry.wrapLimit);
    }
}

// ---- The generation run -------------------------------------------------------------------------

Result<RunReport> buildContract(GenerationState& state, Store& store, QDate today, bool fillFields,
                                OutputSurface& surface)
{
    ContractLayout layout(state, contractSourceFor(state, store), today, fillFields);
    return layout.buildContract(surface);
}

Result<ContractSource> contractSourceFor(const GenerationState& state, Store& store)
{
    if (state.recordLines().isEmpty())
        return ContractSource{};
    return readContractSource(store, state.contractType);
}

Result<ContractSource> readContractSource(Store& store, const QString& contractType)
{
    Result<std::optional<OfficeProfileRow>> profile = readOfficeProfileRow(store);
    if (!profile) {
        return Failure{u"The office profile could not be read from %1: %2"_s.arg(
                           store.path(), profile.failure().message),
                       store.path()};
    }
    Result<QList<ContractTypeRow>> rows = contractTypeRows(store, contractType);
    if (!rows && rows.failure().isMissingTable()) {
        return Failure{u"The contract type \"%1\" could not be read from %2: it is no longer "
                       "there (deleted meanwhile, perhaps at another workstation)."_s.arg(
                           contractType, store.path()),
                       store.path()};
    }
    if (!rows) {
        return Failure{u"The contract type \"%1\" could not be read from %2: %3"_s.arg(
                           contractType, store.path(), rows.failure().message),
                       store.path()};
    }
    if (const QString problem = contractTypeRowsProblem(*rows); !problem.isEmpty()) {
        return Failure{u"The contract type \"%1\" in %2 is damaged: %3."_s.arg(
                           contractType, store.path(), problem),
                       store.path()};
    }
    return ContractSource{std::move(*rows), profile->value_or(OfficeProfileRow())};
}

Result<RunReport> ContractLayout::buildContract(OutputSurface& surface)
{
    GenerationState& state = m_state;
    const bool onWindow = !surface.isPrinter();

    // The table is rebuilt from nothing, so no entry of an earlier run survives: after a run the
    // entry after the last page is always the empty one that marks the last page.
    state.resizePageStarts(-1);
    state.clearFilledFields();
    state.openRecordFile();
    m_cursor.pageNumber = 1;
    state.restartRecordFields();
    m_cursor.recordIndex = 0;
    m_breaker.clearCache();

    // Every record starts at the top, as its first page is drawn after the page is cleared.
    surface.setCurrentX(0);
    surface.setCurrentY(0);

    RunReport report;
    // A run whose type or profile could not be read lays out nothing: a contract without its
    // texts must not pass for one.
    if (!m_source && !state.recordFileAtEnd()) {
        state.closeRecordFile();
        return m_source.failure();
    }
    if (!state.recordFileAtEnd()) {
        const QList<ContractTypeRow>& rows = m_source->rows;
        // After a malformed record line no field is filled and no further record is read.
        bool fillFields = m_fillFields;

        while (true) {
            if (fillFields) {
                const std::optional<ReadRecord> read = state.readRecord();
                if (read && read->malformed) {
                    fillFields = false;
                    report.malformedRecord = true;
                }
            }
            state.appendFilledFields(fillFields);
            if (const qsizetype length =
                    filledContractLength(rows, state.chosenAnswers(),
                                         state.fieldsOfRecord(m_cursor.recordIndex), fillFields);
                length > contractTextLimit) {
                // Refused before any of it is laid out; the window shows no page of this run.
                state.closeRecordFile();
                state.resizePageStarts(-1);
                return contractTooLongFailure(state.contractType, m_cursor.recordIndex + 1, length);
            }

            drawHeader(surface);
            surface.setCurrentX(10);
            setBodyFont(surface);

            state.resizePageStarts(m_cursor.pageNumber);
            m_cursor.questionIndex = 0;
            state.setPageStart(m_cursor.pageNumber - 1,
                               {PieceTag::opening(), 0, 1, m_cursor.recordIndex});

            // Every page of one record names that record, so the pieces can all be filled from
            // the entry of its first page.
            const int recordPage = m_cursor.pageNumber - 1;
            const QList<ContractPiece> pieces =
                assembleContractText(rows, state.chosenAnswers(), [&](const NullableText& text) {
                    return substitute(text, recordPage, fillFields);
                });
            for (const ContractPiece& piece : pieces) {
                m_cursor.questionIndex = piece.row;
                m_cursor.lineLength = 0;
                layOutPiece(piece.text, piece.tag, surface);
            }
            m_cursor.questionIndex = int(questionRows(rows).size());
            state.answerPosition = m_cursor.questionIndex;

            ++m_cursor.pageNumber;
            if (onWindow) {
                surface.clearPage();
            } else {
                drawFooter(surface, 0);
                surface.endDocument();
            }
            ++m_cursor.recordIndex;

            if (!fillFields || state.recordFileAtEnd())
                break;
        }
    }

    state.closeRecordFile();
    return report;
}

int laidOutPages(const GenerationState& state)
{
    return int(std::max<qsizetype>(state.pageStarts().size() - 1, 0));
}

// ---- Drawing one page on the window -------------------------------------------------------------

bool ContractLayout::fillsFieldsOfPage(int page) const
{
    const std::optional<PageStart> entry = m_state.pageStart(page);
    if (entry)
        return m_state.filledFields(entry->record).value_or(m_fillFields);
    return m_fillFields;
}

void ContractLayout::signalLastPage(OutputSurface& window)
{
    if (m_lastPageSignalled)
        return;
    m_lastPageSignalled = true;
    window.disableNext();
}

void ContractLayout::drawPage(int page, OutputSurface& window)
{
    GenerationState& state = m_state;
    m_lastPageSignalled = false;
    m_breaker.clearCache();
    window.clearPage();

    const std::optional<PageStart> entry = state.pageStart(page);
    if (!entry) {
        // No such page (an empty run, or the empty entry after the last page): nothing to draw
        // and nothing after it.
        signalLastPage(window);
        return;
    }
    // The last page is known from the table alone, whether or not any piece on it has text.
    if (!state.pageStart(page + 1))
        signalLastPage(window);

    const PieceTag tag = entry->tag;
    if (tag == PieceTag::opening() && entry->position == 1)
        drawHeader(window);

    m_cursor.pageDone = false;
    setBodyFont(window);
    m_cursor.questionIndex = entry->row;
    m_cursor.lineStart = entry->position;

    const QList<ContractTypeRow>& rows = contractRows();
    const std::span<const ContractTypeRow> questions = questionRows(rows);
    const bool fillFields = fillsFieldsOfPage(page);
    std::size_t question = 0; // the current question row; questions.size() when past the last one

    if (tag == PieceTag::opening()) {
        if (!rows.isEmpty()) {
            m_cursor.lineLength = 0;
            drawPieceOnPage(substitute(rows.first().fend, page, fillFields), tag, page, window);
            if (m_cursor.pageDone)
                return;
        }
    } else {
        question = std::size_t(std::max(entry->row, 0));
        if (question < questions.size()) {
            const ContractTypeRow& row = questions[question];
            if (const int answer = answerOfTag(tag)) {
                m_cursor.lineLength = 0;
                drawPieceOnPage(substitute(row.ftext[answer - 1], page, fillFields), tag, page,
                                window);
                if (m_cursor.pageDone)
                    return;
                m_cursor.lineStart = 1;
            }
            m_cursor.lineLength = 0;
            drawPieceOnPage(substitute(row.fend, page, fillFields), PieceTag::body(), page, window);
            if (m_cursor.pageDone)
                return;
        }
        ++question;
        ++m_cursor.questionIndex;
    }

    for (; question < questions.size(); ++question, ++m_cursor.questionIndex) {
        const ContractTypeRow& row = questions[question];
        m_cursor.lineStart = 1;
        if (const int answer = chosenAnswer(state, m_cursor.questionIndex)) {
            m_cursor.lineLength = 0;
            drawPieceOnPage(substitute(row.ftext[answer - 1], page, fillFields),
                            PieceTag::ofAnswer(answer), page, window);
            if (m_cursor.pageDone)
                return;
        }
        m_cursor.lineLength = 0;
        drawPieceOnPage(substitute(row.fend, page, fillFields), PieceTag::body(), page, window);
        if (m_cursor.pageDone)
            return;
    }

    // The contract ends on this page.
    drawFooter(window, page);
}

void ContractLayout::drawPieceOnPage(const QString& piece, const PieceTag& tag, int page,
                                     OutputSurface& window)
{
    if (piece.isEmpty())
        return;

    GenerationState& state = m_state;
    const PageGeometry geometry = pageGeometry(window);

    const std::optional<PageStart> next = state.pageStart(page + 1);
    if (!next)
        signalLastPage(window);
    // Whether the next page begins inside this piece (a position of 1 is a record's start, never
    // a break inside a piece).
    const bool endsHere =
        next && next->tag == tag && next->row == m_cursor.questionIndex && next->position != 1;
    const qsizetype stop = endsHere ? next->position : 0;
    const qsizetype lastVisible = lastVisiblePosition(piece);

    m_breaker.startPiece(piece);
    m_cursor.lineLength = m_breaker.breakLine(window, piece, m_cursor.lineStart, geometry.wrapLimit,
                                              {.growStop = 0, .backOffStop = stop});
    window.setCurrentX(geometry.bodyLeft);
    noteLine(tag, window);
    window.printLine(printedLine(piece, m_cursor.lineStart, m_cursor.lineLength));

    while (!(endsHere && m_cursor.lineStart + m_cursor.lineLength == stop)) {
        if (m_cursor.lineStart + m_cursor.lineLength > lastVisible) {
            // The piece ends on this page; the page goes on with the next piece.
            m_cursor.lineStart = 1;
            return;
        }
        m_cursor.lineStart += m_cursor.lineLength;
        m_cursor.lineLength =
            m_breaker.breakLine(window, piece, m_cursor.lineStart, geometry.wrapLimit,
                                {.growStop = stop, .backOffStop = 0});
        window.setCurrentX(geometry.bodyLeft);
        noteLine(tag, window);
        window.printLine(printedLine(piece, m_cursor.lineStart, m_cursor.lineLength));
    }

    // The next page begins here.
    m_cursor.pageDone = true;
    drawFooter(window, page);
}

void ContractLayout::noteLine(const PieceTag& tag, const OutputSurface& window) const
{
    if (m_lineObserver) {
        m_lineObserver({tag, m_cursor.questionIndex, m_cursor.lineStart, m_cursor.lineLength,
                        window.currentX(), window.currentY()});
    }
}

// ---- Header and footer --------------------------------------------------------------------------

void ContractLayout::printCentred(const QString& text, OutputSurface& surface)
{
    // Centred over the header's rules, which span the surface.
    surface.setCurrentX((surface.width() - surface.textWidth(text)) / 2);
    surface.printLine(text);
}

void ContractLayout::drawHeader(OutputSurface& surface)
{
    const OfficeProfileRow& profile = officeProfile();
    const auto rule = [&surface] {
        surface.line(0, surface.currentY(), surface.width(), surface.currentY(), Qt::black);
        surface.setCurrentY(surface.currentY() + headerGap);
    };

    // The face is the body's, so that every header measures the same wherever it is drawn.
    surface.setFontName(bodyFace);
    surface.setFontSize(14);
    surface.setFontBold(true);
    printCentred(textOrEmpty(profile.fname), surface);

    surface.setFontSize(12);
    surface.setFontBold(false);
    printCentred(textOrEmpty(profile.fadd1), surface);
    printCentred(textOrEmpty(profile.fadd2), surface);
    printCentred(textOrEmpty(profile.fphone), surface);
    rule();

    surface.setFontBold(true);
    surface.setCurrentY(surface.currentY() + headerGap);
    printCentred(u"AGREEMENT"_s, surface);
    surface.setCurrentY(surface.currentY() + headerGap);
    rule();
}

void ContractLayout::drawFooter(OutputSurface& surface, int pageIndex)
{
    const PageGeometry geometry = pageGeometry(surface);
    const QString date = QLocale().toString(m_today, QLocale::ShortFormat);

    surface.setCurrentY(geometry.footerRuleY);
    surface.line(0, surface.currentY(), surface.width(), surface.currentY(), Qt::black);
    if (surface.isPrinter()) {
        surface.setFontSize(8);
        surface.setCurrentY(surface.currentY() + 10);
        surface.setCurrentX(surface.width() - surface.textWidth(date + u"WWWWWW"_s));
        surface.printLine(date);
        return;
    }

    surface.setCurrentY(surface.currentY() - 20);
    surface.setFontSize(10);
    surface.setCurrentX(25);
    const QString pageText = u"Page:  "_s + QString::number(qint64(pageIndex) + 1);
    surface.printLine(pageText);
    surface.setCurrentY(surface.currentY() - surface.textHeight(pageText));
    surface.setCurrentX(surface.width() - (surface.textWidth(date) + 100));
    surface.printLine(date);
}
