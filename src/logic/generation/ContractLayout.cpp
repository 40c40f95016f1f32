#include "generation/ContractLayout.h"

#include "generation/ContractText.h"
#include "generation/GenerationState.h"
#include "generation/OutputSurface.h"
#include "generation/Placeholders.h"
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
    const QList<qsizetype>& lengths = pieceLines(piece, surface, geometry.wrapLimit);
    // A surface that only measures draws no text: the lines are counted, not made.
    const bool drawn = surface.drawsText();

    m_cursor.lineStart = 1;
    for (qsizetype line = 0;; ++line) {
        m_cursor.lineLength = lengths.at(line);
        surface.setCurrentX(geometry.bodyLeft);
        surface.printLine(drawn ? printedLine(piece, m_cursor.lineStart, m_cursor.lineLength)
                                : QString());

        // The piece's last line shows its last visible character.
        if (line + 1 == lengths.size())
            return;
        const qsizetype next = m_cursor.lineStart + m_cursor.lineLength;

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
    }
}

const QList<qsizetype>& ContractLayout::pieceLines(const QString& piece,
                                                   const OutputSurface& surface, double wrapLimit)
{
    // Pieces kept at most; past it the memory starts anew.
    constexpr qsizetype keptPieces = 4096;

    BrokenPieces& broken = m_broken;
    const bool sameMeasure = broken.surface == &surface && broken.wrapLimit == wrapLimit &&
                             broken.fontSize == surface.fontSize() &&
                             broken.fontBold == surface.fontBold() &&
                             broken.fontName == surface.fontName();
    if (!sameMeasure || broken.lines.size() >= keptPieces) {
        broken.surface = &surface;
        broken.fontName = surface.fontName();
        broken.fontSize = surface.fontSize();
        broken.fontBold = surface.fontBold();
        broken.wrapLimit = wrapLimit;
        broken.lines.clear();
    }
    // Outside a run the surface may be any at all: nothing is kept from one call to the next.
    if (m_run.over)
        broken.lines.clear();
    if (const auto found = broken.lines.constFind(piece); found != broken.lines.cend())
        return *found;

    // Every line up to the one that shows the last visible character; a piece of CR LFs only
    // has one line, which shows nothing.
    QList<qsizetype> lengths;
    const qsizetype lastVisible = lastVisiblePosition(piece);
    m_breaker.startPiece(piece);
    for (qsizetype start = 1;;) {
        const qsizetype length = m_breaker.breakLine(surface, piece, start, wrapLimit);
        lengths.append(length);
        start += length;
        if (start > lastVisible)
            break;
    }
    return *broken.lines.insert(piece, std::move(lengths));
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
    startRun(surface);
    while (layOutNextRecord(surface)) {
    }
    return finishRun();
}

void ContractLayout::startRun(OutputSurface& surface)
{
    GenerationState& state = m_state;

    // The table is rebuilt from nothing, so no entry of an earlier run survives: after a run the
    // entry after the last page is always the empty one that marks the last page.
    state.resizePageStarts(-1);
    state.clearFilledFields();
    state.openRecordFile();
    m_cursor.pageNumber = 1;
    state.restartRecordFields();
    m_cursor.recordIndex = 0;
    m_breaker.clearCache();
    m_broken = {};
    m_headerWidths.clear();
    m_placeholders.clear();

    // Every record starts at the top, as its first page is drawn after the page is cleared.
    surface.setCurrentX(0);
    surface.setCurrentY(0);

    m_run = {};
    // After a malformed record line no field is filled and no further record is read.
    m_run.fillFields = m_fillFields;
    m_run.over = state.recordFileAtEnd();
    // A run whose type or profile could not be read lays out nothing: a contract without its
    // texts must not pass for one.
    if (!m_source && !m_run.over) {
        m_run.outcome = m_source.failure();
        m_run.over = true;
    }
}

bool ContractLayout::layOutNextRecord(OutputSurface& surface)
{
    if (m_run.over)
        return false;
    GenerationState& state = m_state;
    const QList<ContractTypeRow>& rows = m_source->rows;

    if (m_run.fillFields) {
        const std::optional<ReadRecord> read = state.readRecord();
        if (read && read->malformed) {
            m_run.fillFields = false;
            m_run.outcome->malformedRecord = true;
        }
    }
    const bool fillFields = m_run.fillFields;
    state.appendFilledFields(fillFields);
    // The record's pieces are filled from its own fields (every page of it names it).
    const std::span<const QString> fields = state.fieldsOfRecord(m_cursor.recordIndex);
    if (const qsizetype length = filledContractLength(
            rows, state.chosenAnswers(),
            [&](const NullableText& text) {
                return filledLength(textOrEmpty(text), placeholdersOf(text), fields, fillFields);
            });
        length > contractTextLimit) {
        // Refused before any of it is laid out; the window shows no page of this run.
        state.resizePageStarts(-1);
        m_run.outcome = contractTooLongFailure(state.contractType, m_cursor.recordIndex + 1, length);
        m_run.over = true;
        return false;
    }

    drawHeader(surface);
    surface.setCurrentX(10);
    setBodyFont(surface);

    state.resizePageStarts(m_cursor.pageNumber);
    m_cursor.questionIndex = 0;
    state.setPageStart(m_cursor.pageNumber - 1, {PieceTag::opening(), 0, 1, m_cursor.recordIndex});

    const QList<ContractPiece> pieces =
        assembleContractText(rows, state.chosenAnswers(), [&](const NullableText& text) {
            return fillPlaceholders(textOrEmpty(text), placeholdersOf(text), fields, fillFields);
        });
    for (const ContractPiece& piece : pieces) {
        m_cursor.questionIndex = piece.row;
        m_cursor.lineLength = 0;
        layOutPiece(piece.text, piece.tag, surface);
    }
    m_cursor.questionIndex = int(questionRows(rows).size());
    state.answerPosition = m_cursor.questionIndex;

    ++m_cursor.pageNumber;
    if (!surface.isPrinter()) {
        surface.clearPage();
    } else {
        drawFooter(surface, 0);
        surface.endDocument();
    }
    ++m_cursor.recordIndex;

    m_run.over = !fillFields || state.recordFileAtEnd();
    return !m_run.over;
}

const QList<PlaceholderSpan>& ContractLayout::placeholdersOf(const NullableText& text)
{
    // The texts are the run's own rows, which stay where they are until the run ends: each is
    // known by its place.
    const auto found = m_placeholders.constFind(&text);
    if (found != m_placeholders.cend())
        return *found;
    return *m_placeholders.insert(&text, scanPlaceholders(textOrEmpty(text)));
}

Result<RunReport> ContractLayout::finishRun()
{
    m_state.closeRecordFile();
    m_run.over = true;
    m_broken = {};
    m_headerWidths.clear();
    m_placeholders.clear();
    return m_run.outcome;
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
    surface.setCurrentX((surface.width() - headerTextWidth(text, surface)) / 2);
    surface.printLine(text);
}

double ContractLayout::headerTextWidth(const QString& text, OutputSurface& surface)
{
    // Within a run every record measures the same few texts; outside one nothing is kept.
    if (m_run.over)
        return surface.textWidth(text);
    for (const HeaderWidth& known : std::as_const(m_headerWidths)) {
        if (known.surface == &surface && known.fontSize == surface.fontSize() &&
            known.fontBold == surface.fontBold() && known.text == text &&
            known.fontName == surface.fontName())
            return known.width;
    }
    const double width = surface.textWidth(text);
    if (m_headerWidths.size() >= 16)
        m_headerWidths.clear();
    m_headerWidths.append(
        {&surface, surface.fontName(), surface.fontSize(), surface.fontBold(), text, width});
    return width;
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
