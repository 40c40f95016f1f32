#pragma once

#include "generation/GenerationState.h"
#include "store/Result.h"
#include "store/StoreRows.h"

#include <QList>
#include <QString>

#include <functional>
#include <span>

// One piece of a record's contract text, its placeholders filled, as the layout draws it.
struct ContractPiece {
    PieceTag tag;
    int row = 0; // question row, from 0 after the opening row; 0 for the opening text
    QString text;
};

// The answer number (1 to 7) chosen at position `row` of `chosenAnswers`, or 0 when the list has no
// usable answer there (too short, or a value outside 1 to 7).
int chosenAnswer(const QList<Answer>& chosenAnswers, qsizetype row);

// The contract text of one record in contract order: the opening text, then for every question
// row the text of the chosen answer (when `chosenAnswers` holds one for it) and the row's body
// text. `fill` fills the placeholders of each piece. Pieces that come out empty stay in the list;
// those who draw them skip them. No rows give no pieces.
QList<ContractPiece> assembleContractText(const QList<ContractTypeRow>& rows,
                                          const QList<Answer>& chosenAnswers,
                                          const std::function<QString(const NullableText&)>& fill);

// The most characters one record's contract may hold once its placeholders are filled: some
// three thousand pages. A contract that fills past it comes from a placeholder repeated thousands
// of times or a field that holds a whole file, and laying it out would take minutes and gigabytes.
inline constexpr qsizetype contractTextLimit = 10'000'000;

// The characters of the pieces assembleContractText() gives for one record, their placeholders
// filled from `recordFields` (or removed, without `fillFields`), counted without making them.
qsizetype filledContractLength(const QList<ContractTypeRow>& rows,
                               const QList<Answer>& chosenAnswers,
                               std::span<const QString> recordFields, bool fillFields);
// The same, each piece's text counted by `filledLengthOf`.
qsizetype filledContractLength(
    const QList<ContractTypeRow>& rows, const QList<Answer>& chosenAnswers,
    const std::function<qsizetype(const NullableText&)>& filledLengthOf);

// Why no contract is made when record `record` (from 1) fills its contract to `length` characters,
// more than contractTextLimit.
Failure contractTooLongFailure(const QString& contractType, int record, qsizetype length);
