/*
 * Fills a test store with contract types and an office profile that names an export file. The
 * contract type helpers build on writeContractRow(), which turns short argument lists into a full
 * table row, and writeExportFile() ends in setExportFile(). A failure is handed back at once, so
 * the steps after it do not run.
 */
#include "ContractTypeFixture.h"

#include "store/ContractTypeTables.h"
#include "store/OfficeProfileTable.h"
#include "store/Store.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

NullableText nullWhenEmpty(const NullableText& text)
{
    return text && !text->isEmpty() ? text : std::nullopt;
}

} // namespace

Result<void> writeContractRow(Store& store, const QString& type, int forder,
                              const NullableText& question, const QStringList& answers,
                              const NullableText& end)
{
    // A caption keeps its position when an earlier one is empty: "Yes", "", "No" fills slots 0 and
    // 2 and leaves slot 1 without caption and text. Captions beyond maxAnswers are dropped.
    ContractTypeRow row;
    row.forder = forder;
    row.fquests = nullWhenEmpty(question);
    row.fend = nullWhenEmpty(end);
    for (int k = 1; k <= maxAnswers && k <= answers.size(); ++k) {
        const QString& caption = answers.at(k - 1);
        if (caption.isEmpty())
            continue;
        row.fansw[std::size_t(k - 1)] = caption;
        row.ftext[std::size_t(k - 1)] = caption + u" chosen."_s;
    }
    return writeContractTypeRow(store, type, row);
}

Result<void> createContractTypeWithQuestions(Store& store, const QString& type,
                                             const QString& opening, const QStringList& questions)
{
    if (Result<void> created = createContractType(store, type); !created)
        return created;
    // The opening text is stored as the end text of row 0, which has no question; the questions
    // therefore count from row 1. A question "Q" in first place gives row 1 the answers "Q A", "Q
    // B", "Q C" and the body "After Q."
    if (Result<void> written = writeContractRow(store, type, 0, std::nullopt, {}, opening);
        !written)
        return written;
    int forder = 0;
    for (const QString& question : questions) {
        ++forder;
        if (Result<void> written =
                writeContractRow(store, type, forder, question,
                                 {question + u" A"_s, question + u" B"_s, question + u" C"_s},
                                 u"After "_s + question + u"."_s);
            !written)
            return written;
    }
    return success();
}

Result<void> setExportFile(Store& store, const NullableText& path, const NullableText& identifier)
{
    // Starts from the row already stored, so that the profile's other fields survive the write;
    // without one, a default row is used.
    OfficeProfileRow row =
        readOfficeProfileRow(store).valueOr(std::nullopt).value_or(OfficeProfileRow{});
    row.fpath = path;
    row.identifier = identifier;
    return writeOfficeProfileRow(store, row);
}

Result<void> writeExportFile(Store& store, const QString& path, const QStringList& records)
{
    QFile file(path);
    // Opening for writing empties a file already at this path. Text mode is left off, so the CR LF
    // goes out unchanged on every platform.
    if (!file.open(QIODevice::WriteOnly))
        return Failure{file.errorString(), path};
    for (const QString& record : records)
        file.write(record.toUtf8() + "\r\n");
    // Closed first, so that the records are out of the buffer before the profile points to the
    // file.
    file.close();
    return setExportFile(store, path, u"<<F2>> <<F1>>"_s);
}
