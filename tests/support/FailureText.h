#pragma once

#include "store/OfficeProfileTable.h"
#include "store/Result.h"

#include <QByteArray>

// The message of a failed result, for QVERIFY2; empty when it succeeded.
//
//     const Result<void> written = writeOfficeProfileRow(store, row);
//     QVERIFY2(written, failureText(written).constData());
template <typename T> QByteArray failureText(const Result<T>& result)
{
    return result ? QByteArray() : result.failure().message.toUtf8();
}
