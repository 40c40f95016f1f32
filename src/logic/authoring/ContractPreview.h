#pragma once

#include "authoring/QuestionStore.h"
#include "generation/ContractLayout.h"
#include "generation/GenerationState.h"
#include "store/StoreRows.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class OutputSurface;

// The editors' preview: the contract as the contract window lays it out, for one record and one
// answer per question, made from the texts as they stand in the editor (saved or not). It is laid
// out in memory, with the contract window's layout and page size, and reads and writes nothing.

// A stretch of one piece of contract text: the piece as the page start table names it (its kind
// and question row) and a range of its text, counted as the editors show it (a stored CR LF is one
// line feed).
struct PreviewPassage {
    PieceTag tag;
    int row = 0;           // from 0 after the opening row; 0 for the opening text
    qsizetype start = 0;   // from 0
    qsizetype length = -1; // -1: to the end of the piece

    friend bool operator==(const PreviewPassage&, const PreviewPassage&) = default;
};

// What a preview is laid out from.
struct PreviewRequest {
    // The contract type's rows in Forder order, holding the editor's texts.
    QList<ContractTypeRow> rows;
    OfficeProfileRow profile;
    // The export-file line of the record; none: the sample record (sampleRecordLine()).
    std::optional<QString> recordLine;
    // The chosen answer of each question row, position 0 for the first question.
    QList<Answer> answers;
    // The page in twips: the contract window's page area.
    QSizeF pageSize;
    QDate today;
    // The text being edited, marked on the pages; none when no box holds the cursor.
    std::optional<PreviewPassage> edited;
};

// A marked stretch of a page.
struct PreviewMark {
    enum class Kind {
        Edited, // the text being edited
        Fault,  // a placeholder that Check... reports
    };
    Kind kind = Kind::Edited;
    int page = 0; // from 0
    QRectF area;  // on the page, in twips
    PieceTag tag; // the piece it lies in
    int row = 0;  // and its question row
    QString note; // for a fault, the finding's message
};

// A body line on a page, for finding what a click on the page points at.
struct PreviewLine {
    int page = 0;
    QRectF area; // in twips, as wide as the page's text column
    PieceTag tag;
    int row = 0;
};

// One laid-out preview. Made on any thread by layOut(); drawn on the window's thread afterwards.
class ContractPreview {
public:
    // Lays the contract of `request` out. A contract that fills past contractTextLimit lays out
    // no page and says why in failure().
    static std::unique_ptr<ContractPreview> layOut(const PreviewRequest& request);

    int pageCount() const { return laidOutPages(m_state); }
    QSizeF pageSize() const { return m_request.pageSize; }
    const PreviewRequest& request() const { return m_request; }
    // Whether the record is the sample record, whose fields show as their placeholders.
    bool isSampleRecord() const { return !m_request.recordLine.has_value(); }
    // Why no page was laid out; empty when the layout went through.
    const QString& failure() const { return m_failure; }

    // Draws page `page` (from 0) as the contract window draws it, header and footer included.
    void drawPage(int page, OutputSurface& surface);

    const QList<PreviewMark>& marks() const { return m_marks; }
    const QList<PreviewLine>& lines() const { return m_lines; }
    // The first mark of the text being edited, where the preview scrolls to.
    std::optional<PreviewMark> firstEditedMark() const;
    // The line at `point` (twips) of page `page`, if any.
    std::optional<PreviewLine> lineAt(int page, const QPointF& point) const;
    // The fault marks at `point` of page `page`.
    QStringList faultsAt(int page, const QPointF& point) const;

private:
    ContractPreview() = default;
    void findLinesAndMarks();

    PreviewRequest m_request;
    GenerationState m_state;
    Result<ContractSource> m_source = ContractSource{};
    QString m_failure;
    QList<PreviewMark> m_marks;
    QList<PreviewLine> m_lines;
};

// The sample record: field n holds "<<Fn>>", for n from 1 to the highest field number that a
// placeholder of `rows` names (at least one field).
QString sampleRecordLine(const QList<ContractTypeRow>& rows);

// The answer a question offers first: the first answer with a caption (or, without any, with a
// contract text); 1 when it has none.
int firstAnswer(const ContractTypeRow& row);

// One answer per question row of `rows`: the one picked for it (by question row, from 0), else
// its first answer; `onShow` (question row, answer) overrides the picks for that question.
QList<Answer> previewAnswers(const QList<ContractTypeRow>& rows, const QHash<int, int>& picked,
                             std::optional<std::pair<int, int>> onShow = std::nullopt);

// `rows` with the question at Forder `forder` holding `record`, as the question editor has it in
// its boxes; with `inserted`, as a new row put in at that Forder (the rows after it move down).
QList<ContractTypeRow> withQuestion(QList<ContractTypeRow> rows, int forder,
                                    const QuestionRecord& record, bool inserted);

// `rows` with the body texts (Fend) of the rows at positions `firstPosition`, `firstPosition + 1`,
// ... replaced by `texts`, as the body editor has them in its boxes (plain line feeds).
QList<ContractTypeRow> withBodyTexts(QList<ContractTypeRow> rows, int firstPosition,
                                     const QStringList& texts);

// The piece that holds the body text of the row at `position` (0 for the opening row).
PreviewPassage bodyPassage(int position);
