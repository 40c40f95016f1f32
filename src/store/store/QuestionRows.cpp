/*
 * Builds and runs the statements that read and change rows of a contract type's table by their
 * Forder. The question, caption and answer columns come from one generated list, and the values
 * bound to them must follow it one for one. Fend stays outside that list: reads ask for it by
 * name, and only insertOpeningRow() writes it.
 */
#include "store/QuestionRows.h"

#include "store/ColumnValues.h"
#include "store/Store.h"

#include <QSqlQuery>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

// The question columns in the order that questionValues() binds them: the question, then each
// answer's caption and contract text.
QStringList questionColumns()
{
    QStringList columns{u"Fquests"_s};
    for (int i = 1; i <= maxAnswers; ++i)
        columns << u"Fansw%1"_s.arg(i) << u"Ftext%1"_s.arg(i);
    return columns;
}

QVariantList questionValues(const ContractTypeRow& row)
{
    QVariantList values{toVariant(row.fquests)};
    // The arrays count from 0 and the column names from 1, so fansw[0] is bound to Fansw1 and
    // ftext[0] to Ftext1.
    for (std::size_t i = 0; i < maxAnswers; ++i)
        values << toVariant(row.fansw[i]) << toVariant(row.ftext[i]);
    return values;
}

} // namespace

Result<QList<NumberedText>> questionTexts(Store& store, const QString& type)
{
    Result<QSqlQuery> query =
        store.query(u"SELECT Forder, Fquests FROM %1 ORDER BY Forder"_s.arg(quoteIdentifier(type)));
    if (!query)
        return query.failure();
    QList<NumberedText> rows;
    while (query->next())
        rows.append({query->value(0).toInt(), toNullableText(query->value(1))});
    return rows;
}

Result<std::optional<ContractTypeRow>> contractTypeRow(Store& store, const QString& type,
                                                       int forder)
{
    // Both parts go into a single arg() call, so a type name that itself contains "%2" is not
    // filled in a second time.
    Result<QSqlQuery> query =
        store.query(u"SELECT %1, Fend FROM %2 WHERE Forder = ?"_s.arg(
                        questionColumns().join(u", "_s), quoteIdentifier(type)),
                    {forder});
    if (!query)
        return query.failure();
    if (!query->next())
        return std::optional<ContractTypeRow>();
    ContractTypeRow row;
    row.forder = forder;
    row.fquests = toNullableText(query->value(0));
    // Column 0 is the question, then each answer takes two columns: the answer at index 2 is read
    // from columns 5 and 6. Fend follows the last pair, at 1 + 2 * maxAnswers.
    for (int i = 0; i < maxAnswers; ++i) {
        row.fansw[std::size_t(i)] = toNullableText(query->value(1 + 2 * i));
        row.ftext[std::size_t(i)] = toNullableText(query->value(2 + 2 * i));
    }
    row.fend = toNullableText(query->value(1 + 2 * maxAnswers));
    return std::optional<ContractTypeRow>(row);
}

Result<std::optional<NumberedText>> bodyTextBefore(Store& store, const QString& type, int forder)
{
    // Takes the nearest lower number, so gaps do not matter and row `forder` itself need not
    // exist: with rows 0, 1 and 3, asking for 4 gives row 3.
    Result<QSqlQuery> query =
        store.query(u"SELECT Forder, Fend FROM %1 WHERE Forder < ? "
                    "ORDER BY Forder DESC LIMIT 1"_s.arg(quoteIdentifier(type)),
                    {forder});
    if (!query)
        return query.failure();
    if (!query->next())
        return std::optional<NumberedText>();
    return std::optional<NumberedText>(
        NumberedText{query->value(0).toInt(), toNullableText(query->value(1))});
}

Result<void> insertQuestionRow(Store& store, const QString& type, const ContractTypeRow& row)
{
    const QStringList columns = questionColumns();
    QVariantList values{row.forder};
    values << questionValues(row);
    // The first placeholder is for Forder and one more is added per question column. Two answers
    // would make five columns, hence six placeholders for six values.
    return store.exec(
        u"INSERT INTO %1 (Forder, %2) VALUES (?%3)"_s.arg(
            quoteIdentifier(type), columns.join(u", "_s), u", ?"_s.repeated(columns.size())),
        values);
}

Result<void> updateQuestionRow(Store& store, const QString& type, const ContractTypeRow& row)
{
    QStringList assignments;
    for (const QString& column : questionColumns())
        assignments << column + u" = ?"_s;
    QVariantList values = questionValues(row);
    // Forder is bound last because its placeholder stands in the WHERE clause, after all the
    // assignments.
    values << row.forder;
    return store.exec(u"UPDATE %1 SET %2 WHERE Forder = ?"_s.arg(quoteIdentifier(type),
                                                                 assignments.join(u", "_s)),
                      values);
}

Result<void> renumberRow(Store& store, const QString& type, int from, int to)
{
    // The new number is bound first. To move rows 3 and 4 up by one, a caller has to start with 4:
    // moving 3 first would put two rows under 4, or be refused where Forder is a unique key.
    return store.exec(u"UPDATE %1 SET Forder = ? WHERE Forder = ?"_s.arg(quoteIdentifier(type)),
                      {to, from});
}

Result<void> insertOpeningRow(Store& store, const QString& type, const QString& text)
{
    return store.exec(u"INSERT INTO %1 (Forder, Fend) VALUES (0, ?)"_s.arg(quoteIdentifier(type)),
                      {text});
}

Result<void> deleteRow(Store& store, const QString& type, int forder)
{
    // Later rows keep their numbers, so a gap remains until renumberRow() closes it.
    return store.exec(u"DELETE FROM %1 WHERE Forder = ?"_s.arg(quoteIdentifier(type)), {forder});
}
