#include "generation/ContractText.h"

int chosenAnswer(const QList<Answer>& chosenAnswers, qsizetype row)
{
    if (row < 0 || row >= chosenAnswers.size())
        return 0;
    const int answer = chosenAnswers.at(row);
    return answer >= 1 && answer <= maxAnswers ? answer : 0;
}

QList<ContractPiece> assembleContractText(const QList<ContractTypeRow>& rows,
                                          const QList<Answer>& chosenAnswers,
                                          const std::function<QString(const NullableText&)>& fill)
{
    QList<ContractPiece> pieces;
    if (rows.isEmpty())
        return pieces;
    pieces.append({PieceTag::opening(), 0, fill(rows.first().fend)});
    int row = 0;
    for (const ContractTypeRow& question : questionRows(rows)) {
        if (const int answer = chosenAnswer(chosenAnswers, row))
            pieces.append({PieceTag::ofAnswer(answer), row, fill(question.ftext[answer - 1])});
        pieces.append({PieceTag::body(), row, fill(question.fend)});
        ++row;
    }
    return pieces;
}
