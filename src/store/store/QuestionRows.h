#pragma once

#include "store/Result.h"
#include "store/StoreRows.h"

#include <QList>
#include <QString>

#include <optional>

class Store;

// The statements by which the question editor edits the rows of a contract type's table, one row
// at a time and found by its Forder. None opens a transaction: the editor holds one around each
// edit, so that an edit takes effect whole or not at all. Table names go through
// quoteIdentifier() and values travel as bound parameters.

// A row's Forder and one of its texts.
struct NumberedText {
    int forder = 0;
    NullableText text;

    friend bool operator==(const NumberedText&, const NumberedText&) = default;
};

// The Forder and question (Fquests) of every row of `type`, opening row included, in Forder
// order. A Forder that holds no number reads as 0.
Result<QList<NumberedText>> questionTexts(Store& store, const QString& type);

// Row `forder` of `type`, every column; nullopt when there is none.
Result<std::optional<ContractTypeRow>> contractTypeRow(Store& store, const QString& type,
                                                       int forder);

// The Forder and body text (Fend) of the last row before row `forder`; nullopt when there is none.
Result<std::optional<NumberedText>> bodyTextBefore(Store& store, const QString& type, int forder);

// Adds row `row.forder` with the row's question, captions and answer texts; its Fend is Null.
Result<void> insertQuestionRow(Store& store, const QString& type, const ContractTypeRow& row);

// Rewrites the question, captions and answer texts of row `row.forder`; its Fend stays.
Result<void> updateQuestionRow(Store& store, const QString& type, const ContractTypeRow& row);

// Gives row `from` the Forder `to`.
Result<void> renumberRow(Store& store, const QString& type, int from, int to);

// Adds the opening row (Forder 0) with body text `text` and nothing else.
Result<void> insertOpeningRow(Store& store, const QString& type, const QString& text);

// Removes row `forder`.
Result<void> deleteRow(Store& store, const QString& type, int forder);
