#include "generation/ContractLayout.h"

#include "generation/GenerationState.h"
#include "generation/OutputSurface.h"
#include "store/AppContext.h"

#include <QLocale>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString bodyFace = u"Arial"_s;
constexpr double bodyFontSize = 9;

// Distance of the header's rules from the text around them.
constexpr double headerGap = 70;

// On paper the header's lines are centred this much left of the middle of the sheet.
constexpr double printerCentreShift = 1250;

void setBodyFont(OutputSurface& p)
{
    p.setFontName(bodyFace);
    p.setFontSize(bodyFontSize);
    p.setFontBold(false);
}

// The answer number (1 to 7) chosen for question row `row`, or 0 when the response list has no
// usable answer for it (too short, or a value outside 1 to 7).
int chosenAnswer(const GenerationState& state, qsizetype row)
{
    const QList<qint16>& responses = state.responses();
    if (row < 0 || row >= responses.size())
        return 0;
    const int answer = responses.at(row);
    return answer >= 1 && answer <= maxAnswers ? answer : 0;
}

// The answer number (1 to 7) of the answer text `tag` names, or 0 when it names another piece.
int answerOfTag(const PieceTag& tag)
{
    if (tag.piece != Piece::Answer || tag.answer < 1 || tag.answer > maxAnswers)
        return 0;
    return tag.answer;
}

} // namespace

PageGeometry pageGeometry(const OutputSurface& p)
{
    const double width = p.width();
    const double height = p.height();
    if (p.isPrinter())
        return {300, width - 1100, height - 1550, height - 1225};
    return {300, width - 1100, height - 1495, height - 1270};
}

ContractLayout::ContractLayout(GenerationState& state, AppContext& context)
    : m_state(state), m_context(context)
{
}

QString ContractLayout::substitute(const NullableText& column, int pageIndex, bool fillFields) const
{
    return m_state.fillPlaceholders(textOrEmpty(column), pageIndex, fillFields);
}

QList<ContractTypeRow> ContractLayout::contractRows()
{
    if (m_runRows)
        return *m_runRows;
    // A contract type whose table cannot be read lays out as one without rows.
    return m_context.storeDb().contractTypeRows(m_state.dbase).value_or(QList<ContractTypeRow>());
}

UserInfoRow ContractLayout::officeProfile()
{
    if (m_runProfile)
        return *m_runProfile;
    return m_context.storeDb().userInfo().value_or(UserInfoRow());
}

// ---- Laying out a piece during a run ------------------------------------------------------------

void ContractLayout::outit(const QString& sentence, const PieceTag& para, OutputSurface& p)
{
    if (sentence.isEmpty() || sentence == u" "_s)
        return;

    GenerationState& s = m_state;
    const PageGeometry geometry = pageGeometry(p);
    const qsizetype lastVisible = lastVisiblePosition(sentence);

    s.lineStart = 1;
    s.lineLen = m_breaker.breakLine(p, sentence, s.lineStart, geometry.wrapLimit);
    while (true) {
        p.setCurrentX(geometry.bodyLeft);
        p.printLine(printedLine(sentence, s.lineStart, s.lineLen));

        const qsizetype next = s.lineStart + s.lineLen;
        if (next > lastVisible)
            return;

        // A page breaks only between two lines of one piece.
        if (p.currentY() > geometry.pageBreakY) {
            if (p.isPrinter()) {
                p.newPage();
            } else {
                s.resizePageStarts(s.pageNo + 1);
                s.setPageStart(s.pageNo, {para, s.rowNo, next, s.recNo});
                ++s.pageNo;
                p.cls();
            }
        }

        s.lineStart = next;
        s.lineLen = m_breaker.breakLine(p, sentence, s.lineStart, geometry.wrapLimit);
    }
}

// ---- The generation run -------------------------------------------------------------------------

void buildContract(GenerationState& state, AppContext& context, OutputSurface& p)
{
    ContractLayout layout(state, context);
    layout.buildContract(p);
}

void ContractLayout::buildContract(OutputSurface& p)
{
    GenerationState& s = m_state;
    const bool onWindow = !p.isPrinter();

    // The table is rebuilt from nothing, so no entry of an earlier run survives: after a run the
    // entry after the last page is always the empty one that marks the last page.
    s.resizePageStarts(-1);
    s.runFilledFields.clear();
    s.closeRecordFile();
    const bool opened = s.openRecordFile();
    s.pageNo = 1;
    s.restartRecordFields();
    s.recNo = 0;
    m_breaker.clearCache();

    // Every record starts at the top, as its first page is drawn after a Cls.
    p.setCurrentX(0);
    p.setCurrentY(0);

    if (opened && !s.recordFileAtEnd()) {
        // Nothing processes events during a run, so the profile and the contract type stay as
        // they were read at its start.
        m_runProfile = officeProfile();
        m_runRows = contractRows();
        const QList<ContractTypeRow>& rows = *m_runRows;

        while (true) {
            s.readRecord(m_context);
            const bool fillFields = m_context.exportConfigured();
            s.runFilledFields.append(fillFields);

            drawHeader(p);
            p.setCurrentX(10);
            setBodyFont(p);

            s.resizePageStarts(s.pageNo);
            s.rowNo = 0;
            s.setPageStart(s.pageNo - 1, {PieceTag::opening(), 0, 1, s.recNo});

            if (!rows.isEmpty()) {
                s.lineLen = 0;
                outit(substitute(rows.first().fend, s.pageNo - 1, fillFields), PieceTag::opening(),
                      p);
            }
            s.lcount = 0;
            for (qsizetype r = 1; r < rows.size(); ++r) {
                const ContractTypeRow& row = rows.at(r);
                if (const int answer = chosenAnswer(s, s.lcount)) {
                    s.lineLen = 0;
                    outit(substitute(row.ftext[answer - 1], s.pageNo - 1, fillFields),
                          PieceTag::ofAnswer(answer), p);
                }
                s.lineLen = 0;
                outit(substitute(row.fend, s.pageNo - 1, fillFields), PieceTag::body(), p);
                ++s.rowNo;
                ++s.lcount;
            }

            ++s.pageNo;
            if (onWindow) {
                p.cls();
            } else {
                drawFooter(p, 0);
                p.endDoc();
            }
            ++s.recNo;

            if (!m_context.exportConfigured() || s.recordFileAtEnd())
                break;
        }
        m_runProfile.reset();
        m_runRows.reset();
    }

    s.closeRecordFile();
    if (onWindow)
        s.shownPage = 0;
}

int laidOutPages(const GenerationState& state)
{
    return int(std::max<qsizetype>(state.pageStarts().size() - 1, 0));
}

// ---- Drawing one page on the window -------------------------------------------------------------

bool ContractLayout::fillsFieldsOfPage(int lpage) const
{
    const std::optional<PageStart> entry = m_state.pageStart(lpage);
    if (entry && entry->record >= 0 && entry->record < m_state.runFilledFields.size())
        return m_state.runFilledFields.at(entry->record);
    return m_context.exportConfigured();
}

void ContractLayout::signalLastPage(OutputSurface& window)
{
    if (m_lastPageSignalled)
        return;
    m_lastPageSignalled = true;
    window.disableNext();
}

void ContractLayout::partial(int lpage, OutputSurface& window)
{
    GenerationState& s = m_state;
    m_lastPageSignalled = false;
    m_breaker.clearCache();
    window.cls();

    const std::optional<PageStart> entry = s.pageStart(lpage);
    if (!entry) {
        // No such page (an empty run, or the empty entry after the last page): nothing to draw
        // and nothing after it.
        signalLastPage(window);
        return;
    }
    // The last page is known from the table alone, whether or not any piece on it has text.
    if (!s.pageStart(lpage + 1))
        signalLastPage(window);

    const PieceTag tag = entry->tag;
    if (tag == PieceTag::opening() && entry->position == 1)
        drawHeader(window);

    s.pageDone = false;
    setBodyFont(window);
    s.rowNo = entry->row;
    s.lineStart = entry->position;

    const QList<ContractTypeRow> rows = contractRows();
    const bool fillFields = fillsFieldsOfPage(lpage);
    qsizetype r = 0; // the current row; rows.size() when past the last one

    if (tag == PieceTag::opening()) {
        if (!rows.isEmpty()) {
            s.lineLen = 0;
            partoutit(substitute(rows.first().fend, lpage, fillFields), tag, lpage, window);
            if (s.pageDone)
                return;
        }
        r = 1;
    } else {
        r = 1 + std::max<qsizetype>(entry->row, 0);
        if (r < rows.size()) {
            const ContractTypeRow& row = rows.at(r);
            if (const int answer = answerOfTag(tag)) {
                s.lineLen = 0;
                partoutit(substitute(row.ftext[answer - 1], lpage, fillFields), tag, lpage, window);
                if (s.pageDone)
                    return;
                s.lineStart = 1;
            }
            s.lineLen = 0;
            partoutit(substitute(row.fend, lpage, fillFields), PieceTag::body(), lpage, window);
            if (s.pageDone)
                return;
        }
        ++r;
        ++s.rowNo;
    }

    for (; r < rows.size(); ++r, ++s.rowNo) {
        const ContractTypeRow& row = rows.at(r);
        s.lineStart = 1;
        if (const int answer = chosenAnswer(s, s.rowNo)) {
            s.lineLen = 0;
            partoutit(substitute(row.ftext[answer - 1], lpage, fillFields),
                      PieceTag::ofAnswer(answer), lpage, window);
            if (s.pageDone)
                return;
        }
        s.lineLen = 0;
        partoutit(substitute(row.fend, lpage, fillFields), PieceTag::body(), lpage, window);
        if (s.pageDone)
            return;
    }

    // The contract ends on this page.
    drawFooter(window, lpage);
}

void ContractLayout::partoutit(const QString& sentence, const PieceTag& para, int lpage,
                               OutputSurface& window)
{
    if (sentence.isEmpty())
        return;

    GenerationState& s = m_state;
    const PageGeometry geometry = pageGeometry(window);

    const std::optional<PageStart> next = s.pageStart(lpage + 1);
    if (!next)
        signalLastPage(window);
    // Whether the next page begins inside this piece (a position of 1 is a record's start, never
    // a break inside a piece).
    const bool endsHere = next && next->tag == para && next->row == s.rowNo && next->position != 1;
    const qsizetype stop = endsHere ? next->position : 0;
    const qsizetype lastVisible = lastVisiblePosition(sentence);

    s.lineLen = m_breaker.breakLine(window, sentence, s.lineStart, geometry.wrapLimit,
                                    {.growStop = 0, .backOffStop = stop});
    window.setCurrentX(geometry.bodyLeft);
    window.printLine(printedLine(sentence, s.lineStart, s.lineLen));

    while (!(endsHere && s.lineStart + s.lineLen == stop)) {
        if (s.lineStart + s.lineLen > lastVisible) {
            // The piece ends on this page; the page goes on with the next piece.
            s.lineStart = 1;
            return;
        }
        s.lineStart += s.lineLen;
        s.lineLen = m_breaker.breakLine(window, sentence, s.lineStart, geometry.wrapLimit,
                                        {.growStop = stop, .backOffStop = 0});
        window.setCurrentX(geometry.bodyLeft);
        window.printLine(printedLine(sentence, s.lineStart, s.lineLen));
    }

    // The next page begins here.
    s.pageDone = true;
    drawFooter(window, lpage);
}

// ---- Header and footer --------------------------------------------------------------------------

void ContractLayout::printCentred(const QString& text, OutputSurface& p)
{
    const double textWidth = p.textWidth(text);
    if (p.isPrinter())
        p.setCurrentX((p.width() - (textWidth + printerCentreShift)) / 2);
    else
        p.setCurrentX((p.width() - textWidth) / 2);
    p.printLine(text);
}

void ContractLayout::drawHeader(OutputSurface& p)
{
    const UserInfoRow profile = officeProfile();
    const auto rule = [&p] {
        p.line(0, p.currentY(), p.width(), p.currentY(), Qt::black);
        p.setCurrentY(p.currentY() + headerGap);
    };

    // The face is the body's, so that every header measures the same wherever it is drawn.
    p.setFontName(bodyFace);
    p.setFontSize(14);
    p.setFontBold(true);
    printCentred(textOrEmpty(profile.fname), p);

    p.setFontSize(12);
    p.setFontBold(false);
    printCentred(textOrEmpty(profile.fadd1), p);
    printCentred(textOrEmpty(profile.fadd2), p);
    printCentred(textOrEmpty(profile.fphone), p);
    rule();

    p.setFontBold(true);
    p.setCurrentY(p.currentY() + headerGap);
    printCentred(u"AGREEMENT"_s, p);
    p.setCurrentY(p.currentY() + headerGap);
    rule();
}

void ContractLayout::drawFooter(OutputSurface& p, int pageIndex)
{
    const PageGeometry geometry = pageGeometry(p);
    const QString date = QLocale().toString(m_context.today(), QLocale::ShortFormat);

    p.setCurrentY(geometry.footerRuleY);
    p.line(0, p.currentY(), p.width(), p.currentY(), Qt::black);
    if (p.isPrinter()) {
        p.setFontSize(8);
        p.setCurrentY(p.currentY() + 10);
        p.setCurrentX(p.width() - p.textWidth(date + u"WWWWWW"_s));
        p.printLine(date);
        return;
    }

    p.setCurrentY(p.currentY() - 20);
    p.setFontSize(10);
    p.setCurrentX(25);
    const QString pageText = u"Page:  "_s + QString::number(qint64(pageIndex) + 1);
    p.printLine(pageText);
    p.setCurrentY(p.currentY() - p.textHeight(pageText));
    p.setCurrentX(p.width() - (p.textWidth(date) + 100));
    p.printLine(date);
}
