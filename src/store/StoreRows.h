#pragma once

#include <QString>

#include <array>
#include <optional>

// Rows of the store as plain values. A nullable column is a std::optional<QString>: Null and an
// empty text stay distinct here; readers that treat Null as empty use textOrEmpty().

using NullableText = std::optional<QString>;

inline QString textOrEmpty(const NullableText& value)
{
    return value.value_or(QString());
}

// The office profile: the one row of table Userinfo.
struct UserInfoRow {
    NullableText fname;
    NullableText fadd1;
    NullableText fadd2;
    NullableText fphone;
    NullableText fpath;
    NullableText identifier;

    friend bool operator==(const UserInfoRow&, const UserInfoRow&) = default;
};

// Number of answers a question can offer.
inline constexpr int maxAnswers = 7;

// One row of a contract-type table: Forder 0 is the opening row, 1..N the questions in order.
struct ContractTypeRow {
    int forder = 0;
    NullableText fquests;
    std::array<NullableText, maxAnswers> fansw; // captions of answers 1..7 at index 0..6
    std::array<NullableText, maxAnswers> ftext; // contract texts of answers 1..7 at index 0..6
    NullableText fend;

    friend bool operator==(const ContractTypeRow&, const ContractTypeRow&) = default;
};
