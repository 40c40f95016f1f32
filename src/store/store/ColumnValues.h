#pragma once

#include "store/StoreRows.h"

#include <QVariant>

// Column values between the row structs and the engine: Null stays Null both ways.

// A nullable text as a bound value: nullopt binds as a Null text.
inline QVariant toVariant(const NullableText& value)
{
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<QString>());
}

inline NullableText toNullableText(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    return value.toString();
}
