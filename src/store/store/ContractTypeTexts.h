#pragma once

#include "store/Result.h"
#include "store/StoreRows.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Store;

// The texts of contract types one column at a time, as find and replace reads and rewrites them
// across many types at once. Table names go through quoteIdentifier() and values travel as bound
// parameters.

// Which text of a row: the question (Fquests), an answer's caption (Fansw n) or contract text
// (Ftext n), or the text after the question (Fend; on the opening row, the opening text).
enum class TypeTextColumn { Question, Caption, AnswerText, Body };

// Widest caption the store takes, in characters (code points).
inline constexpr int captionColumnWidth = 150;

// The column's name in a contract type's table; `answer` (1..7) counts for captions and answer
// texts only.
QString typeTextColumnName(TypeTextColumn column, int answer);

// The most characters the column takes; nullopt when it takes any length.
std::optional<int> typeTextColumnWidth(TypeTextColumn column);

// Reads, for a search across many contract types, the rows of each of `types` of which some text
// column contains `text`, as contractTypeRowsContaining() picks them; of each such row only the
// texts that contain it are read, the others come back Null. An empty `text` reads every row
// whole. `typeRead` receives each type's rows (or the failure that ends the reading) in the order
// of `types`, as soon as that type and every type before it have been read. Outside a transaction
// the types are read on two read-only connections of the store's own (the same location opened
// again), each in a thread of its own, so that a large store is read by two cores; inside one, or
// when no such connection opens, on the store's connection. The first failure ends the reading
// and is returned.
using TypeRowsRead = std::function<void(const QString& type, const QList<ContractTypeRow>& rows)>;
Result<void> readRowsContaining(Store& store, const QStringList& types, const QString& text,
                                bool caseSensitive, const TypeRowsRead& typeRead);

// One text to rewrite: where it is, the text it held when it was read, and what it becomes (Null
// when nothing is left of it, since the store takes no empty text).
struct TextRewrite {
    QString type; // the contract type as the store spells it
    int forder = 0;
    TypeTextColumn column = TypeTextColumn::Body;
    int answer = 0; // 1..7 for captions and answer texts, 0 otherwise
    QString read;
    NullableText written;

    friend bool operator==(const TextRewrite&, const TextRewrite&) = default;
};

// What became of one rewrite.
enum class RewriteOutcome {
    Written,
    // The store no longer holds the text as read (another workstation changed it, moved its row
    // or deleted its type since): left as it is.
    ChangedMeanwhile,
    // The new text is longer than the column takes: left as it is, never cut.
    TooLong,
};

// Rewrites the texts in one transaction, which makes the day's copy of the store first as every
// change does. Each type is locked (lockContractType()) before any of its texts is compared, and
// each text is written only while the store still holds it exactly as read. A text that is not,
// or that would grow past its column's width, is left alone and told as such in the outcome at
// its index; the others are written. A statement the store refuses rolls back every rewrite and
// is the failure.
Result<QList<RewriteOutcome>> rewriteContractTypeTexts(Store& store,
                                                       const QList<TextRewrite>& rewrites);
