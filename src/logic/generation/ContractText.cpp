/*
 * Puts one record's contract together from the contract type's rows and the chosen answers, either
 * as a list of filled pieces or as a count of their characters. Both results come from the same
 * walk over the rows, so the count covers exactly the pieces the list would hold. Nothing is kept
 * between calls: the caller's callback fills or measures each text as the walk reaches it.
 */
#include "generation/ContractText.h"

#include "generation/Placeholders.h"

#include <QLocale>

using namespace Qt::StringLiterals;

int chosenAnswer(const QList<Answer>& chosenAnswers, qsizetype row)
{
    if (row < 0 || row >= chosenAnswers.size())
        return 0;
    // The bounds check above must come first, since at() requires a valid index.
    const int answer = chosenAnswers.at(row);
    return answer >= 1 && answer <= maxAnswers ? answer : 0;
}

namespace {

// Calls `visit(tag, row, text)` for each piece of one record's contract, in contract order, as
// assembleContractText() describes them.
template <typename Visit>
void walkContractText(const QList<ContractTypeRow>& rows, const QList<Answer>& chosenAnswers,
                      Visit visit)
{
    if (rows.isEmpty())
        return;
    visit(PieceTag::opening(), 0, rows.first().fend);
    int row = 0;
    for (const ContractTypeRow& question : questionRows(rows)) {
        // Answer 3 reads ftext[2]; 0 skips the answer piece, so the question gives its body text
        // alone.
        if (const int answer = chosenAnswer(chosenAnswers, row))
            visit(PieceTag::ofAnswer(answer), row, question.ftext[answer - 1]);
        visit(PieceTag::body(), row, question.fend);
        // Counts unanswered questions too, which keeps `row` in step with the positions in
        // `chosenAnswers`.
        ++row;
    }
}

} // namespace

QList<ContractPiece> assembleContractText(const QList<ContractTypeRow>& rows,
                                          const QList<Answer>& chosenAnswers,
                                          const std::function<QString(const NullableText&)>& fill)
{
    QList<ContractPiece> pieces;
    walkContractText(rows, chosenAnswers,
                     [&](const PieceTag& tag, int row, const NullableText& text) {
                         pieces.append({tag, row, fill(text)});
                     });
    return pieces;
}

qsizetype filledContractLength(const QList<ContractTypeRow>& rows,
                               const QList<Answer>& chosenAnswers,
                               std::span<const QString> recordFields, bool fillFields)
{
    // Three arguments select the overload below, which does the summing.
    return filledContractLength(rows, chosenAnswers, [&](const NullableText& text) {
        return filledLength(textOrEmpty(text), recordFields, fillFields);
    });
}

qsizetype filledContractLength(const QList<ContractTypeRow>& rows,
                               const QList<Answer>& chosenAnswers,
                               const std::function<qsizetype(const NullableText&)>& filledLengthOf)
{
    qsizetype length = 0;
    walkContractText(rows, chosenAnswers, [&](const PieceTag&, int, const NullableText& text) {
        length += filledLengthOf(text);
    });
    return length;
}

Failure contractTooLongFailure(const QString& contractType, int record, qsizetype length)
{
    const QLocale locale;
    // The multi-string arg() replaces all markers in one pass, so a "%2" inside the type's name
    // stays as it is; chained arg() calls would fill it in.
    return Failure{
        u"The contract of type \"%1\" for record %2 would hold %3 characters once its fields are "
        "filled in, more than the %4 a contract may hold, so no contract is made from these "
        "records. A field placeholder is repeated too often or a field of the export file is "
        "far too long: Check in the contract type's editors lists the texts concerned."_s.arg(
            contractType, locale.toString(record), locale.toString(length),
            locale.toString(contractTextLimit)),
        QString()};
}
