/*
 * Reads and edits the questions of one contract type, whose rows sit in a table named after the
 * type and are ordered by Forder. Row 0 is the opening row, and questions are numbered from 1.
 * Listing gives entries of Forder and question text; loading, updating and deleting take such an
 * entry back and act only if the row still carries that text, so a stale list cannot touch the
 * wrong question. The three writing functions do their checks and writes inside one
 * StoreTransaction and commit as the last step, so a failure on the way returns before anything is
 * committed.
 */
#include "authoring/QuestionStore.h"

#include "authoring/EditedText.h"
#include "store/Store.h"

#include <QSqlQuery>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

// Prepares `statement`, binds `values` in order and runs it.
Result<void> run(Store& store, QSqlQuery& query, const QString& statement,
                 const QVariantList& values = {})
{
    return store.run(query, statement, values);
}

// An empty text is written as Null: the store takes no zero-length text.
QVariant nullWhenEmpty(const QString& text)
{
    // The Null is typed as a string, so it binds as a text value like the non-empty case.
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

// Reverses nullWhenEmpty() on reading: a Null column and an empty text look the same to callers.
QString textOf(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

// Column names in the order that recordValues() binds them: the question, then each answer's
// caption and contract text.
QStringList recordColumns()
{
    QStringList columns{u"Fquests"_s};
    for (int i = 1; i <= maxAnswers; ++i)
        columns << u"Fansw%1"_s.arg(i) << u"Ftext%1"_s.arg(i);
    return columns;
}

QVariantList recordValues(const QuestionRecord& record)
{
    QVariantList values{nullWhenEmpty(record.question)};
    // textForStoring() runs before the empty check, so an answer text it reduces to nothing is
    // also written as Null. Captions are stored as they are.
    for (std::size_t i = 0; i < maxAnswers; ++i)
        values << nullWhenEmpty(record.captions[i])
               << nullWhenEmpty(textForStoring(record.answerTexts[i]));
    return values;
}

// Whether row `forder` exists and carries `text` as its question (Null counting as empty). The
// caller holds the transaction.
Result<bool> rowCarries(Store& store, const QString& table, const QuestionEntry& entry)
{
    QSqlQuery query(store.database());
    if (Result<void> done = run(
            store, query, u"SELECT Fquests FROM %1 WHERE Forder = ?"_s.arg(table), {entry.forder});
        !done)
        return done.failure();
    if (!query.next())
        return false;
    // Compared here rather than in the WHERE clause, because in SQL a Null never equals a bound
    // value and a question listed with empty text would not be found.
    return textOf(query.value(0)) == entry.text;
}

} // namespace

// Counts Unicode code points, not the UTF-16 units of QString::size(). The letter "a" followed by
// one emoji outside the basic plane has size() 3 but counts as 2 here.
qsizetype storedLength(const QString& text)
{
    return text.toUcs4().size();
}

// hasRows tells a table with no rows at all from one that holds only its opening row; both give an
// empty question list. Rows 0, 1 and 2 give two entries and hasRows true.
Result<QuestionList> listQuestions(Store& store, const QString& type)
{
    QSqlQuery query(store.database());
    query.setForwardOnly(true);
    if (Result<void> done =
            run(store, query,
                u"SELECT Forder, Fquests FROM %1 ORDER BY Forder"_s.arg(quoteIdentifier(type)));
        !done)
        return done.failure();
    QuestionList list;
    list.hasRows = false;
    while (query.next()) {
        list.hasRows = true;
        const int forder = query.value(0).toInt();
        // Skips the opening row. A Forder that is Null also reads as 0 and is left out.
        if (forder != 0)
            list.questions.append({forder, textOf(query.value(1))});
    }
    return list;
}

// An empty optional means that the row is gone or now carries another question, which is not a
// Failure; a Failure means that the query could not be run.
Result<std::optional<QuestionRecord>> loadQuestion(Store& store, const QString& type,
                                                   const QuestionEntry& entry)
{
    QSqlQuery query(store.database());
    query.setForwardOnly(true);
    if (Result<void> done = run(store, query,
                                u"SELECT %1 FROM %2 WHERE Forder = ?"_s.arg(
                                    recordColumns().join(u", "_s), quoteIdentifier(type)),
                                {entry.forder});
        !done)
        return done.failure();
    if (!query.next() || textOf(query.value(0)) != entry.text)
        return std::optional<QuestionRecord>();
    QuestionRecord record;
    record.question = textOf(query.value(0));
    // Follows the order of recordColumns(): column 0 is the question, then caption and text
    // alternate. For the third answer i is 2, so its caption is column 5 and its text column 6.
    for (int i = 0; i < maxAnswers; ++i) {
        record.captions[std::size_t(i)] = textOf(query.value(1 + 2 * i));
        record.answerTexts[std::size_t(i)] = textForEditing(textOf(query.value(2 + 2 * i)));
    }
    return std::optional<QuestionRecord>(record);
}

// Opens a gap at `forder` by moving that row and the later ones up by one, then inserts the record
// there. Fend is not among the inserted columns, and the moved rows keep theirs.
Result<InsertOutcome> insertQuestion(Store& store, const QString& type, int forder,
                                     const QuestionRecord& record)
{
    if (forder < 1)
        return Failure{u"A question cannot stand before the opening row."_s, store.path()};
    const QString table = quoteIdentifier(type);
    StoreTransaction transaction(store);
    if (!transaction.begun())
        return transaction.begun().failure();

    // Compared here rather than in SQL, so the comparison is exact whatever the engine's collation.
    QSqlQuery query(store.database());
    query.setForwardOnly(true);
    if (Result<void> done = run(store, query, u"SELECT Fquests FROM %1"_s.arg(table)); !done)
        return done.failure();
    while (query.next()) {
        // Null questions are passed over, so a record with an empty question does not count as a
        // duplicate of them.
        if (!query.value(0).isNull() && query.value(0).toString() == record.question)
            return InsertOutcome::DuplicateText;
    }

    // The numbers are collected highest first, so the number a row moves to has just been vacated.
    // Inserting at 2 among 1, 2, 3 moves 3 to 4, then 2 to 3. Going upwards, 2 would become 3
    // while the old 3 still stood there.
    QList<int> moving;
    if (Result<void> done = run(
            store, query,
            u"SELECT Forder FROM %1 WHERE Forder >= ? ORDER BY Forder DESC"_s.arg(table), {forder});
        !done)
        return done.failure();
    while (query.next())
        moving << query.value(0).toInt();
    query.finish();

    QSqlQuery write(store.database());
    for (const int from : std::as_const(moving)) {
        if (Result<void> done =
                run(store, write, u"UPDATE %1 SET Forder = ? WHERE Forder = ?"_s.arg(table),
                    {from + 1, from});
            !done)
            return done.failure();
    }

    const QStringList columns = recordColumns();
    // Forder is bound first, matching the single ? that precedes the repeated ones for the
    // record's columns.
    QVariantList values{forder};
    values << recordValues(record);
    if (Result<void> done =
            run(store, write,
                u"INSERT INTO %1 (Forder, %2) VALUES (?%3)"_s.arg(
                    table, columns.join(u", "_s), u", ?"_s.repeated(columns.size())),
                values);
        !done)
        return done.failure();

    if (Result<void> committed = transaction.commit(); !committed)
        return committed.failure();
    return InsertOutcome::Inserted;
}

// Rewrites the question, captions and answer texts of the row; its Forder and Fend stay. No
// comparison with other questions is made here, unlike in insertQuestion().
Result<ChangeOutcome> updateQuestion(Store& store, const QString& type, const QuestionEntry& entry,
                                     const QuestionRecord& record)
{
    const QString table = quoteIdentifier(type);
    StoreTransaction transaction(store);
    if (!transaction.begun())
        return transaction.begun().failure();

    // Two levels to test: `found` itself is false when the query failed, `*found` is false when
    // the row is gone or differs. Checking inside the transaction ties the answer to the write
    // that follows.
    const Result<bool> found = rowCarries(store, table, entry);
    if (!found)
        return found.failure();
    if (!*found)
        return ChangeOutcome::NotFound;

    QStringList assignments;
    for (const QString& column : recordColumns())
        assignments << column + u" = ?"_s;
    QVariantList values = recordValues(record);
    // The row number goes last, as its ? stands in the WHERE clause after the assignments.
    values << entry.forder;
    QSqlQuery query(store.database());
    if (Result<void> done = run(
            store, query,
            u"UPDATE %1 SET %2 WHERE Forder = ?"_s.arg(table, assignments.join(u", "_s)), values);
        !done)
        return done.failure();

    if (Result<void> committed = transaction.commit(); !committed)
        return committed.failure();
    return ChangeOutcome::Done;
}

// The order matters: the row's Fend is handed on first, then the row is deleted, then the
// remaining questions are renumbered.
Result<ChangeOutcome> deleteQuestion(Store& store, const QString& type, const QuestionEntry& entry)
{
    const QString table = quoteIdentifier(type);
    StoreTransaction transaction(store);
    if (!transaction.begun())
        return transaction.begun().failure();

    const Result<bool> found = rowCarries(store, table, entry);
    if (!found)
        return found.failure();
    if (!*found)
        return ChangeOutcome::NotFound;

    QSqlQuery query(store.database());
    query.setForwardOnly(true);
    if (Result<void> done =
            run(store, query, u"SELECT Fend FROM %1 WHERE Forder = ?"_s.arg(table), {entry.forder});
        !done)
        return done.failure();
    const QString body = query.next() ? textOf(query.value(0)) : QString();

    // The body text followed the deleted question; it now follows the row before it.
    if (!body.isEmpty()) {
        // Finds the nearest lower row, which may be the opening row. Deleting question 2 when row
        // 1 has Fend "A" and row 2 has "B" leaves "AB" on row 1, joined without a separator.
        if (Result<void> done = run(store, query,
                                    u"SELECT Forder, Fend FROM %1 WHERE Forder < ? "
                                    "ORDER BY Forder DESC LIMIT 1"_s.arg(table),
                                    {entry.forder});
            !done)
            return done.failure();
        QSqlQuery write(store.database());
        if (query.next()) {
            // Both values are taken out before finish(), which ends the result they are read from.
            const int before = query.value(0).toInt();
            const QString joined = textOf(query.value(1)) + body;
            query.finish();
            if (Result<void> done =
                    run(store, write, u"UPDATE %1 SET Fend = ? WHERE Forder = ?"_s.arg(table),
                        {joined, before});
                !done)
                return done.failure();
        } else {
            // A table that lost its opening row gets it back, so the text is not lost.
            query.finish();
            if (Result<void> done =
                    run(store, write, u"INSERT INTO %1 (Forder, Fend) VALUES (0, ?)"_s.arg(table),
                        {body});
                !done)
                return done.failure();
        }
    }

    QSqlQuery write(store.database());
    if (Result<void> done =
            run(store, write, u"DELETE FROM %1 WHERE Forder = ?"_s.arg(table), {entry.forder});
        !done)
        return done.failure();

    // Number the questions 1..N again. Going upwards, each row's new number is free: the rows
    // before it already hold the lower numbers and the rows after it higher ones.
    QList<int> questions;
    // The opening row is left out, so it keeps number 0.
    if (Result<void> done = run(
            store, query, u"SELECT Forder FROM %1 WHERE Forder > 0 ORDER BY Forder"_s.arg(table));
        !done)
        return done.failure();
    while (query.next())
        questions << query.value(0).toInt();
    query.finish();
    // After question 2 of 4 is deleted the list is 1, 3, 4: the first is already right and is
    // skipped, 3 becomes 2 and 4 becomes 3. Gaps that were there before the deletion are closed as
    // well.
    for (int position = 0; position < questions.size(); ++position) {
        const int from = questions.at(position);
        if (from == position + 1)
            continue;
        if (Result<void> done =
                run(store, write, u"UPDATE %1 SET Forder = ? WHERE Forder = ?"_s.arg(table),
                    {position + 1, from});
            !done)
            return done.failure();
    }

    if (Result<void> committed = transaction.commit(); !committed)
        return committed.failure();
    return ChangeOutcome::Done;
}
