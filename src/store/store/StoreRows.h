#pragma once

#include <QList>
#include <QString>

#include <array>
#include <limits>
#include <optional>
#include <span>

// Rows of the store as plain values. A nullable column is a std::optional<QString>: Null and an
// empty text stay distinct here; readers that treat Null as empty use textOrEmpty().

using NullableText = std::optional<QString>;

inline QString textOrEmpty(const NullableText& value)
{
    return value.value_or(QString());
}

// The office profile: the one row of table Userinfo. The members keep the names of its columns.
struct OfficeProfileRow {
    NullableText fname;      // the office's name, first line of every contract header
    NullableText fadd1;      // first address line
    NullableText fadd2;      // second address line
    NullableText fphone;     // telephone number
    NullableText fpath;      // path of the export file of client records
    NullableText identifier; // text naming a client record to the user, e.g. "<<F2>> <<F3>>"

    friend bool operator==(const OfficeProfileRow&, const OfficeProfileRow&) = default;
};

// The office profile of a store that holds none yet: a single space in each text column (a
// column takes no empty text) and no export file.
inline OfficeProfileRow blankUserInfo()
{
    const QString space = QStringLiteral(" ");
    return OfficeProfileRow{space, space, space, space, std::nullopt, space};
}

// Number of answers a question can offer.
inline constexpr int maxAnswers = 7;

// The Forder of a row whose Forder column is Null or holds no whole number that fits: a store made
// by another program can hold such rows.
inline constexpr int unreadableForder = std::numeric_limits<int>::min();

// The answer chosen for a question: its number, 1 to 7. A saved contract keeps one per question,
// and any other number lays out no answer text.
using Answer = qint16;

// One row of a contract-type table: Forder 0 is the opening row, 1..N the questions in order.
// The members keep the names of the table's columns.
struct ContractTypeRow {
    int forder = 0; // unreadableForder when the column holds no whole number // position: 0 opening
                    // row, 1..N the questions
    NullableText fquests;                       // the question as the user is asked it
    std::array<NullableText, maxAnswers> fansw; // captions of answers 1..7 at index 0..6
    std::array<NullableText, maxAnswers> ftext; // contract texts of answers 1..7 at index 0..6
    NullableText fend; // body text after the question; on the opening row, the opening text

    friend bool operator==(const ContractTypeRow&, const ContractTypeRow&) = default;
};

// The question rows of a contract type whose rows are `rows` in Forder order: every row after the
// opening row. Every part of the program that walks the questions takes them from here.
inline std::span<const ContractTypeRow> questionRows(const QList<ContractTypeRow>& rows)
{
    if (rows.size() <= 1)
        return {};
    return std::span<const ContractTypeRow>(rows.constData() + 1, std::size_t(rows.size() - 1));
}

// What is wrong with the numbering of a contract type's rows, given in Forder order: empty text
// when they are the opening row 0 followed by the questions 1..N, each number once. Otherwise a
// short account of the first fault, such as "two rows are numbered 2". Rows numbered otherwise
// would put an answer under another question, so no contract is made from such a type.
inline QString contractTypeRowsProblem(const QList<ContractTypeRow>& rows)
{
    using namespace Qt::StringLiterals;
    if (rows.isEmpty())
        return u"it has no rows"_s;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const int number = rows.at(i).forder;
        if (number == unreadableForder)
            return u"a row has no number (its Forder is empty or not a whole number)"_s;
        if (number < 0)
            return u"a row is numbered %1"_s.arg(number);
        if (i > 0 && number == rows.at(i - 1).forder)
            return u"two rows are numbered %1"_s.arg(number);
        if (number != i) {
            return i == 0 ? u"it has no opening row numbered 0"_s
                          : u"no row is numbered %1"_s.arg(i);
        }
    }
    return {};
}
