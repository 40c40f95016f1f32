#pragma once

#include "store/Result.h"
#include "store/StoreRows.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

class Store;

// The questions of a contract type as the question editor reads and writes them.
//
// A contract type's table holds its opening row (Forder 0) and one row per question, Forder 1..N
// in the order in which the questions are asked. Every operation here finds a question by its
// Forder, never by its text, so two questions that came to carry the same text are still told
// apart. Each change runs in one transaction: it happens whole or not at all. The transaction
// locks the type before it reads anything (lockContractType()), so that a change made at the same
// time at another workstation waits for it and then works on what it wrote.

// Widest answer caption the store takes (the caption columns hold at most 150 characters).
inline constexpr int maxCaptionLength = 150;

// One question as the editor shows it. An empty text stands for a Null column. Answer texts hold
// ordinary line breaks ("\n"); the store keeps them as CR LF, which the contract layout expects.
struct QuestionRecord {
    QString question;
    std::array<QString, maxAnswers> captions;    // answers 1..7 at index 0..6
    std::array<QString, maxAnswers> answerTexts; // contract texts of answers 1..7

    friend bool operator==(const QuestionRecord&, const QuestionRecord&) = default;
};

// A question of the list: where its row stands and the question text it showed when listed.
struct QuestionEntry {
    int forder = 0;
    QString text;

    friend bool operator==(const QuestionEntry&, const QuestionEntry&) = default;
};

// The questions of a contract type in the order in which they are asked.
struct QuestionList {
    QList<QuestionEntry> questions;
    // False when the table holds no row at all, not even its opening row: the type is corrupted.
    bool hasRows = true;
};

// The number of characters of a text as the store counts them (code points, not UTF-16 units).
qsizetype storedLength(const QString& text);

// Every row but the opening row, in Forder order.
Result<QuestionList> listQuestions(Store& store, const QString& type);

// The question at the entry's Forder; nullopt when that row is gone or no longer carries the
// entry's text (the table changed since it was listed).
Result<std::optional<QuestionRecord>> loadQuestion(Store& store, const QString& type,
                                                   const QuestionEntry& entry);

enum class InsertOutcome {
    Inserted,
    DuplicateText,    // a question of the type has exactly this text already; nothing written
    ChangedElsewhere, // the question it was to follow has moved or gone; nothing written
};

// Adds the question as row `forder` (at least 1): every row from `forder` on moves one place down
// first, the last one first so that every Forder stays unique at each step. The new row has no
// body text. A question whose text equals an existing one in every character is refused; one
// that differs in letter case only is accepted. With `after`, the question the new one is to
// follow as it was listed, the new question is added only while that question still stands
// there, right before `forder`: a question added or deleted before it at another workstation
// since would put the new one elsewhere.
Result<InsertOutcome> insertQuestion(Store& store, const QString& type, int forder,
                                     const QuestionRecord& record,
                                     const std::optional<QuestionEntry>& after = std::nullopt);

enum class ChangeOutcome {
    Done,
    NotFound,         // no row at the entry's Forder carries the entry's text; nothing written
    ChangedElsewhere, // the row no longer holds the question as it was read; nothing written
};

// Rewrites the question's text, captions and answer texts; Forder and body text stay. Taking the
// text of another question is allowed. With `read`, the question as the editor loaded it, the row
// is rewritten only while it still holds exactly that (captions and answer texts included), so
// that a change saved at another workstation since is not undone.
Result<ChangeOutcome> updateQuestion(Store& store, const QString& type, const QuestionEntry& entry,
                                     const QuestionRecord& record,
                                     const std::optional<QuestionRecord>& read = std::nullopt);

// Removes the question. Its body text is appended to the body text of the row before it (the
// opening row for the first question), and the questions after it move up, so that the questions
// are numbered 1..N again.
Result<ChangeOutcome> deleteQuestion(Store& store, const QString& type, const QuestionEntry& entry);
