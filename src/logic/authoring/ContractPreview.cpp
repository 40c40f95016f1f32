/*
 * Lays out a contract in memory and then finds where its body lines, the text being edited and the
 * placeholder faults lie on the pages. layOut() fills the generation state, builds the contract
 * once on an invisible surface and, if that works, has findLinesAndMarks() go over each page again
 * with a line observer. The lookups by point read the two lists made there, while drawPage() needs
 * the state and source that layOut() left behind. The free functions at the end prepare a request:
 * rows with the editors' texts put in, one answer per question, a sample record and the edited
 * passage.
 */
#include "authoring/ContractPreview.h"

#include "authoring/ContractCheck.h"
#include "authoring/EditedText.h"
#include "generation/ContractText.h"
#include "generation/LineBreaker.h"
#include "generation/PainterSurface.h"
#include "generation/Placeholders.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The narrowest mark: a placeholder that fills to nothing still shows where it stands.
constexpr double narrowestMark = 90;

// The most fields the sample record holds: a placeholder's number has at most two digits.
constexpr int mostSampleFields = 99;

NullableText nullWhenEmpty(const QString& text)
{
    return text.isEmpty() ? NullableText() : NullableText(text);
}

// The position in `stored` (CR LF line breaks) of position `edited` of the same text as the
// editors show it (one line feed for each CR LF).
qsizetype storedPosition(const QString& stored, qsizetype edited)
{
    // A CR LF pair counts as one shown character: in "a\r\nb", edited position 2 is stored
    // position 3. A position past the end gives the stored size, so the result can be passed to
    // first().
    qsizetype shown = 0;
    qsizetype i = 0;
    while (i < stored.size() && shown < edited) {
        if (stored.at(i) == u'\r' && i + 1 < stored.size() && stored.at(i + 1) == u'\n')
            ++i;
        ++i;
        ++shown;
    }
    return i;
}

qint64 pieceKey(const PieceTag& tag, int row)
{
    // The row sits above bit 8, the piece in bits 4 to 7 and the answer in the low four bits. Keys
    // stay distinct as long as piece and answer are each below 16.
    return (qint64(row) << 8) | (qint64(tag.piece) << 4) | qint64(tag.answer);
}

// A range of a filled piece that is to be marked.
struct WantedMark {
    PreviewMark::Kind kind;
    PieceTag tag;
    int row;
    // The range is half-open: `end` is one past the last character, and start == end is a range
    // that fills to nothing.
    qsizetype start; // from 0, in the filled piece
    qsizetype end;
    QString note;
};

} // namespace

std::unique_ptr<ContractPreview> ContractPreview::layOut(const PreviewRequest& request)
{
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<ContractPreview> preview(new ContractPreview);
    preview->m_request = request;
    GenerationState& state = preview->m_state;
    state.contractType = u"Preview"_s;
    state.setChosenAnswers(request.answers);
    // The state holds this single line, which is why findLinesAndMarks() reads its fields as
    // record 0.
    state.holdRecordLines({request.recordLine.value_or(sampleRecordLine(request.rows))});
    preview->m_source = ContractSource{request.rows, request.profile};

    // The contract window's invisible run: the same layout, fonts and page size.
    PainterSurface surface(OutputSurface::Kind::Window, request.pageSize);
    const Result<RunReport> built =
        ContractLayout(state, preview->m_source, request.today, true).buildContract(surface);
    // A failed build still returns a preview: it carries the message in failure() and has no lines
    // or marks.
    if (!built) {
        preview->m_failure = built.failure().message;
        return preview;
    }
    preview->findLinesAndMarks();
    return preview;
}

void ContractPreview::drawPage(int page, OutputSurface& surface)
{
    // A new layout works from the state, source and date used in layOut(), so a page drawn here
    // matches the one that the marks were measured on.
    ContractLayout(m_state, m_source, m_request.today, true).drawPage(page, surface);
}

// Works in two steps: first the edited passage and the findings become ranges in the filled
// pieces, then each page is drawn on a measuring surface and every drawn line is compared with
// those ranges. It has to run after a successful build, because pageCount() is taken from m_state.
void ContractPreview::findLinesAndMarks()
{
    const QList<ContractTypeRow>& rows = m_request.rows;
    const std::span<const QString> fields = m_state.fieldsOfRecord(0);
    const auto storedText = [&rows](const PieceTag& tag, int row) -> QString {
        // Question rows count from 0 after the opening row, so question row 2 is rows[3]; the
        // opening text is in rows[0] whatever `row` says.
        const qsizetype index = tag.piece == Piece::Opening ? 0 : qsizetype(row) + 1;
        if (index < 0 || index >= rows.size())
            return {};
        if (tag.piece == Piece::Answer) {
            if (tag.answer < 1 || tag.answer > maxAnswers)
                return {};
            return textOrEmpty(rows.at(index).ftext[std::size_t(tag.answer - 1)]);
        }
        return textOrEmpty(rows.at(index).fend);
    };
    const auto fill = [fields](const QString& text) {
        return fillPlaceholders(text, fields, true);
    };
    // Caches each filled piece, since the observer asks for it once per drawn line. The returned
    // reference holds only until another piece is inserted, as QHash may then move its values.
    QHash<qint64, QString> filledPieces;
    const auto filledPiece = [&](const PieceTag& tag, int row) -> const QString& {
        const qint64 key = pieceKey(tag, row);
        auto found = filledPieces.find(key);
        if (found == filledPieces.end())
            found = filledPieces.insert(key, fill(storedText(tag, row)));
        return *found;
    };
    // A range of a piece, counted as the editors show its text, as a range of the filled piece.
    const auto filledRange = [&](const PieceTag& tag, int row, qsizetype start,
                                 qsizetype length) -> std::pair<qsizetype, qsizetype> {
        const QString stored = storedText(tag, row);
        // A position in the filled text is the length of the filled text before it. With "Anna" in
        // field 1, the placeholder in "Dear <<F1>>" runs from 5 to 11 as stored and from 5 to 9
        // when filled.
        const qsizetype from = storedPosition(stored, start);
        const qsizetype to = length < 0 ? stored.size() : storedPosition(stored, start + length);
        return {fill(stored.first(from)).size(), fill(stored.first(to)).size()};
    };

    QList<WantedMark> wanted;
    if (const std::optional<PreviewPassage>& edited = m_request.edited) {
        const auto [start, end] =
            filledRange(edited->tag, edited->row, edited->start, edited->length);
        wanted.append({PreviewMark::Kind::Edited,
                       edited->tag,
                       edited->row,
                       start,
                       edited->length < 0 ? filledPiece(edited->tag, edited->row).size() : end,
                       {}});
    }
    for (const ContractFinding& finding : checkContractType(rows)) {
        // A negative position means that the finding is about a question or answer as a whole, so
        // there is no stretch to mark.
        if (finding.position < 0)
            continue;
        PieceTag tag;
        int row = 0;
        switch (finding.place) {
        case FindingPlace::OpeningText:
            tag = PieceTag::opening();
            break;
        case FindingPlace::AnswerText:
            // Only the answers the preview lays out.
            if (chosenAnswer(m_request.answers, finding.question - 1) != finding.answer)
                continue;
            tag = PieceTag::ofAnswer(finding.answer);
            row = finding.question - 1;
            break;
        case FindingPlace::BodyAfterQuestion:
            tag = PieceTag::body();
            row = finding.question - 1;
            break;
        // The other places have no piece of body text to mark. The `continue` goes on with the
        // next finding, so no mark is added with an unset tag.
        default:
            continue;
        }
        const auto [start, end] = filledRange(tag, row, finding.position, finding.length);
        wanted.append({PreviewMark::Kind::Fault, tag, row, start, end, finding.message});
    }

    // Same kind and page size as the surface in layOut(), so that measured widths and heights
    // agree with the layout.
    PainterSurface measure(OutputSurface::Kind::Window, m_request.pageSize);
    const double column = pageGeometry(measure).wrapLimit;
    for (int page = 0; page < pageCount(); ++page) {
        ContractLayout layout(m_state, m_source, m_request.today, true);
        layout.setLineObserver([&](const DrawnLine& line) {
            const QString& filled = filledPiece(line.tag, line.row);
            const QString printed = printedLine(filled, line.start, line.length);
            // An empty line is measured as a space, so it still has a height and can be found by a
            // click.
            const double height = measure.textHeight(printed.isEmpty() ? u" "_s : printed);
            const QRectF area(line.left, line.top, column - line.left, height);
            m_lines.append({page, area, line.tag, line.row});

            // line.start counts from 1 and the marks from 0: a line with start 41 and length 30
            // covers 40 up to, but not including, 70.
            const qsizetype lineStart = line.start - 1;
            const qsizetype lineEnd = lineStart + line.length;
            const auto xAt = [&](qsizetype position) {
                return line.left +
                       measure.textWidth(printedLine(filled, line.start, position - lineStart));
            };
            for (const WantedMark& mark : std::as_const(wanted)) {
                if (mark.tag != line.tag || mark.row != line.row)
                    continue;
                // Edited text marks the whole line out to the column edge; a fault marks only its
                // own stretch.
                if (mark.kind == PreviewMark::Kind::Edited) {
                    if (mark.start < lineEnd && mark.end > lineStart)
                        m_marks.append({mark.kind, page, area, mark.tag, mark.row, mark.note});
                    continue;
                }
                // A fault that fills to nothing is marked where it stands.
                const bool empty = mark.start == mark.end;
                const bool onLine = empty ? mark.start >= lineStart &&
                                                (mark.start < lineEnd || lineEnd >= filled.size())
                                          : mark.start < lineEnd && mark.end > lineStart;
                if (!onLine)
                    continue;
                // A fault that runs over a line break is cut to each line: 60 to 80 gives 60 to 70
                // on a line ending at 70, and the rest on the next.
                const double left = xAt(std::max(mark.start, lineStart));
                const double right =
                    std::max(xAt(std::min(mark.end, lineEnd)), left + narrowestMark);
                m_marks.append({mark.kind, page, QRectF(left, line.top, right - left, height),
                                mark.tag, mark.row, mark.note});
            }
        });
        layout.drawPage(page, measure);
    }
}

std::optional<PreviewMark> ContractPreview::firstEditedMark() const
{
    // Marks were added page by page as the lines were drawn, so the first match is the earliest in
    // that order.
    for (const PreviewMark& mark : m_marks) {
        if (mark.kind == PreviewMark::Kind::Edited)
            return mark;
    }
    return std::nullopt;
}

std::optional<PreviewLine> ContractPreview::lineAt(int page, const QPointF& point) const
{
    // contains() counts the edges in, so a point on the border of two lines gives the line drawn
    // first.
    for (const PreviewLine& line : m_lines) {
        if (line.page == page && line.area.contains(point))
            return line;
    }
    return std::nullopt;
}

QStringList ContractPreview::faultsAt(int page, const QPointF& point) const
{
    QStringList notes;
    for (const PreviewMark& mark : m_marks) {
        // The area is widened by 30 twips (1.5 points) on each side to make a small mark easier to
        // hit. A message is listed once even if its fault has marks on two lines.
        if (mark.kind == PreviewMark::Kind::Fault && mark.page == page &&
            mark.area.adjusted(-30, -30, 30, 30).contains(point) && !notes.contains(mark.note))
            notes << mark.note;
    }
    return notes;
}

QString sampleRecordLine(const QList<ContractTypeRow>& rows)
{
    int highest = 1;
    const auto look = [&highest](const NullableText& text) {
        if (!text)
            return;
        for (const PlaceholderSpan& span : scanPlaceholders(*text)) {
            // Spans without a number, or with one above the limit, do not lengthen the record.
            if (span.field && *span.field <= mostSampleFields)
                highest = std::max(highest, *span.field);
        }
    };
    for (const ContractTypeRow& row : rows) {
        look(row.fend);
        for (const NullableText& text : row.ftext)
            look(text);
    }
    QStringList fields;
    // Fields are found by their place in the line, so the gaps are filled too: a text naming only
    // fields 1 and 3 gives "<<F1>>,<<F2>>,<<F3>>".
    for (int field = 1; field <= highest; ++field)
        fields << u"<<F%1>>"_s.arg(field);
    return fields.join(u',');
}

int firstAnswer(const ContractTypeRow& row)
{
    // Captions take precedence over texts: if answer 1 has only a text and answer 3 a caption, the
    // result is 3. A caption of blanks counts as none, whereas a text of blanks counts as a text.
    for (int answer = 1; answer <= maxAnswers; ++answer) {
        if (!textOrEmpty(row.fansw[std::size_t(answer - 1)]).trimmed().isEmpty())
            return answer;
    }
    for (int answer = 1; answer <= maxAnswers; ++answer) {
        if (!textOrEmpty(row.ftext[std::size_t(answer - 1)]).isEmpty())
            return answer;
    }
    return 1;
}

QList<Answer> previewAnswers(const QList<ContractTypeRow>& rows, const QHash<int, int>& picked,
                             std::optional<std::pair<int, int>> onShow)
{
    QList<Answer> answers;
    const std::span<const ContractTypeRow> questions = questionRows(rows);
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const int row = int(i);
        // The answer on show wins over the picked one, and the picked one over the first: with 2
        // picked for row 1 and (1, 3) on show, row 1 gets 3.
        int answer = picked.value(row, firstAnswer(questions[i]));
        if (onShow && onShow->first == row)
            answer = onShow->second;
        answers << Answer(answer);
    }
    return answers;
}

QList<ContractTypeRow> withQuestion(QList<ContractTypeRow> rows, int forder,
                                    const QuestionRecord& record, bool inserted)
{
    ContractTypeRow question;
    question.forder = forder;
    question.fquests = nullWhenEmpty(record.question);
    for (std::size_t i = 0; i < maxAnswers; ++i) {
        question.fansw[i] = nullWhenEmpty(record.captions[i]);
        question.ftext[i] = nullWhenEmpty(textForStoring(record.answerTexts[i]));
    }
    if (inserted) {
        // Position 0 is kept for the opening row. Inserting at 2 into rows 0 to 3 renumbers the
        // old rows 2 and 3 to 3 and 4. The inner max keeps the upper bound from falling below 1,
        // which std::clamp requires.
        const qsizetype at = std::clamp<qsizetype>(forder, 1, std::max<qsizetype>(rows.size(), 1));
        for (qsizetype i = at; i < rows.size(); ++i)
            ++rows[i].forder;
        // Without any row, an opening row is added first, so that the question does not take its
        // place.
        if (rows.isEmpty())
            rows.append(ContractTypeRow{});
        rows.insert(std::min(at, rows.size()), question);
        return rows;
    }
    for (ContractTypeRow& row : rows) {
        if (row.forder == forder) {
            // The question record carries no body text, so the row's own is kept. If no row has
            // this Forder, the rows come back unchanged.
            question.fend = row.fend;
            row = question;
            break;
        }
    }
    return rows;
}

QList<ContractTypeRow> withBodyTexts(QList<ContractTypeRow> rows, int firstPosition,
                                     const QStringList& texts)
{
    for (qsizetype k = 0; k < texts.size(); ++k) {
        const qsizetype position = firstPosition + k;
        // Texts that fall outside the rows are dropped: three texts from position 2 on four rows
        // set rows 2 and 3 only.
        if (position < 0 || position >= rows.size())
            continue;
        // A body text is stored as a single space when it is empty.
        const QString stored = textForStoring(texts.at(k));
        rows[position].fend = stored.isEmpty() ? u" "_s : stored;
    }
    return rows;
}

PreviewPassage bodyPassage(int position)
{
    // Position 3 is question row 2, as the opening row is not counted; the length of -1 takes in
    // the whole piece.
    if (position <= 0)
        return {PieceTag::opening(), 0, 0, -1};
    return {PieceTag::body(), position - 1, 0, -1};
}
