#include "authoring/QuestionStore.h"

#include "authoring/EditedText.h"
#include "store/ContractTypeTables.h"
#include "store/QuestionRows.h"
#include "store/Store.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// An empty text is written as Null: the store takes no zero-length text.
NullableText nullWhenEmpty(const QString& text)
{
    return text.isEmpty() ? NullableText() : NullableText(text);
}

// The question's row as written at `forder`: its text, captions and answer texts (with CR LF).
ContractTypeRow rowOf(int forder, const QuestionRecord& record)
{
    ContractTypeRow row;
    row.forder = forder;
    row.fquests = nullWhenEmpty(record.question);
    for (std::size_t i = 0; i < maxAnswers; ++i) {
        row.fansw[i] = nullWhenEmpty(record.captions[i]);
        row.ftext[i] = nullWhenEmpty(textForStoring(record.answerTexts[i]));
    }
    return row;
}

// Row `entry.forder` when it exists and carries the entry's text as its question (Null counting
// as empty); nullopt otherwise. The caller holds the transaction.
Result<std::optional<ContractTypeRow>> rowCarrying(Store& store, const QString& type,
                                                   const QuestionEntry& entry)
{
    Result<std::optional<ContractTypeRow>> row = contractTypeRow(store, type, entry.forder);
    if (row && *row && textOrEmpty((*row)->fquests) != entry.text)
        return std::optional<ContractTypeRow>();
    return row;
}

// The question as the editor shows it, from its row.
QuestionRecord recordOf(const ContractTypeRow& row)
{
    QuestionRecord record;
    record.question = textOrEmpty(row.fquests);
    for (std::size_t i = 0; i < maxAnswers; ++i) {
        record.captions[i] = textOrEmpty(row.fansw[i]);
        record.answerTexts[i] = textForEditing(textOrEmpty(row.ftext[i]));
    }
    return record;
}

// The Forder of every question row (Forder above 0), in Forder order.
Result<QList<int>> questionNumbers(Store& store, const QString& type)
{
    const Result<QList<NumberedText>> rows = questionTexts(store, type);
    if (!rows)
        return rows.failure();
    QList<int> numbers;
    for (const NumberedText& row : *rows) {
        if (row.forder > 0)
            numbers << row.forder;
    }
    return numbers;
}

} // namespace

qsizetype storedLength(const QString& text)
{
    return text.toUcs4().size();
}

Result<QuestionList> listQuestions(Store& store, const QString& type)
{
    const Result<QList<NumberedText>> rows = questionTexts(store, type);
    if (!rows)
        return rows.failure();
    QuestionList list;
    list.hasRows = !rows->isEmpty();
    for (const NumberedText& row : *rows) {
        if (row.forder != 0)
            list.questions.append({row.forder, textOrEmpty(row.text)});
    }
    return list;
}

Result<std::optional<QuestionRecord>> loadQuestion(Store& store, const QString& type,
                                                   const QuestionEntry& entry)
{
    const Result<std::optional<ContractTypeRow>> row = rowCarrying(store, type, entry);
    if (!row)
        return row.failure();
    if (!*row)
        return std::optional<QuestionRecord>();
    return std::optional<QuestionRecord>(recordOf(**row));
}

Result<InsertOutcome> insertQuestion(Store& store, const QString& type, int forder,
                                     const QuestionRecord& record,
                                     const std::optional<QuestionEntry>& after)
{
    if (forder < 1)
        return Failure{u"A question cannot stand before the opening row."_s, store.path()};
    StoreTransaction transaction(store);
    if (!transaction.begun())
        return transaction.begun().failure();
    if (Result<void> locked = lockContractType(store, type); !locked)
        return locked.failure();

    const Result<QList<NumberedText>> rows = questionTexts(store, type);
    if (!rows)
        return rows.failure();
    if (after) {
        const bool stillThere =
            after->forder + 1 == forder &&
            std::any_of(rows->cbegin(), rows->cend(), [&](const NumberedText& row) {
                return row.forder == after->forder && textOrEmpty(row.text) == after->text;
            });
        if (!stillThere)
            return InsertOutcome::ChangedElsewhere;
    }
    // Compared here rather than in SQL, so the comparison is exact whatever the engine's collation.
    if (std::any_of(rows->cbegin(), rows->cend(),
                    [&](const NumberedText& row) { return row.text == record.question; }))
        return InsertOutcome::DuplicateText;

    // The rows from `forder` on move one place down, the last one first.
    QList<int> moving;
    for (const NumberedText& row : *rows) {
        if (row.forder >= forder)
            moving << row.forder;
    }
    std::sort(moving.begin(), moving.end(), std::greater<>());
    for (const int from : std::as_const(moving)) {
        if (Result<void> done = renumberRow(store, type, from, from + 1); !done)
            return done.failure();
    }

    if (Result<void> done = insertQuestionRow(store, type, rowOf(forder, record)); !done)
        return done.failure();

    if (Result<void> committed = transaction.commit(); !committed)
        return committed.failure();
    return InsertOutcome::Inserted;
}

Result<ChangeOutcome> updateQuestion(Store& store, const QString& type, const QuestionEntry& entry,
                                     const QuestionRecord& record,
                                     const std::optional<QuestionRecord>& read)
{
    StoreTransaction transaction(store);
    if (!transaction.begun())
        return transaction.begun().failure();
    if (Result<void> locked = lockContractType(store, type); !locked)
        return locked.failure();

    const Result<std::optional<ContractTypeRow>> found = rowCarrying(store, type, entry);
    if (!found)
        return found.failure();
    if (!*found)
        return ChangeOutcome::NotFound;
    if (read && recordOf(**found) != *read)
        return ChangeOutcome::ChangedElsewhere;

    if (Result<void> done = updateQuestionRow(store, type, rowOf(entry.forder, record)); !done)
        return done.failure();

    if (Result<void> committed = transaction.commit(); !committed)
        return committed.failure();
    return ChangeOutcome::Done;
}

Result<ChangeOutcome> deleteQuestion(Store& store, const QString& type, const QuestionEntry& entry)
{
    StoreTransaction transaction(store);
    if (!transaction.begun())
        return transaction.begun().failure();
    if (Result<void> locked = lockContractType(store, type); !locked)
        return locked.failure();

    const Result<std::optional<ContractTypeRow>> found = rowCarrying(store, type, entry);
    if (!found)
        return found.failure();
    if (!*found)
        return ChangeOutcome::NotFound;
    const QString body = textOrEmpty((*found)->fend);

    // The body text followed the deleted question; it now follows the row before it.
    if (!body.isEmpty()) {
        const Result<std::optional<NumberedText>> before =
            bodyTextBefore(store, type, entry.forder);
        if (!before)
            return before.failure();
        // A table that lost its opening row gets it back, so the text is not lost.
        const Result<void> moved = *before ? writeBodyText(store, type, (*before)->forder,
                                                           textOrEmpty((*before)->text) + body)
                                           : insertOpeningRow(store, type, body);
        if (!moved)
            return moved.failure();
    }

    if (Result<void> done = deleteRow(store, type, entry.forder); !done)
        return done.failure();

    // Number the questions 1..N again. Going upwards, each row's new number is free: the rows
    // before it already hold the lower numbers and the rows after it higher ones.
    const Result<QList<int>> questions = questionNumbers(store, type);
    if (!questions)
        return questions.failure();
    for (int position = 0; position < questions->size(); ++position) {
        const int from = questions->at(position);
        if (from == position + 1)
            continue;
        if (Result<void> done = renumberRow(store, type, from, position + 1); !done)
            return done.failure();
    }

    if (Result<void> committed = transaction.commit(); !committed)
        return committed.failure();
    return ChangeOutcome::Done;
}
