#pragma once

#include "store/Result.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

class Store;

// The export file of the office's client software: one client record per line, fields separated
// by commas. This program only reads it.

// ---- Reading the file ---------------------------------------------------------------------------

// Turns the bytes of an export file into text: UTF-8 when the bytes are valid UTF-8, Windows-1252
// otherwise. A UTF-8 byte-order mark at the very start is dropped, whichever decoding applies.
QString decodeExportBytes(QByteArrayView bytes);

// Cuts decoded text into lines. A line ends at CR LF, at LF or at a lone CR, so files written on
// any system give the same lines; the line break is not part of the line. A last line without a
// line break still counts; a line break at the very end adds no empty line.
QStringList splitExportLines(QStringView text);

// Every line of the file at `path`, decoded and cut as above, handed to `line` one at a time in
// file order as the file is read: only a chunk of the file and the line being cut are held. The
// file is read twice, once to settle its decoding. A Failure when the path names no readable
// regular file (missing, a folder, a device, no permission).
Result<void> readExportLines(const QString& path,
                             const std::function<void(const QString& line)>& line);

// Every line of the file at `path`, as above, in one list.
Result<QStringList> readExportLines(const QString& path);

// readExportLines() for the office's export file, which another program writes: a file that is
// not text (a NUL, or more than one control character other than tab, CR and LF in every hundred
// characters) is refused before its bytes can become records.
Result<QStringList> readExportFile(const QString& path);

// The office's export file read as a stream: `record` hears each client record line
// (isRecordLine()) with its number from 1 in file order and keeps what it needs; nothing else of
// the file is held. Returns the number of records, or a Failure when the file cannot be read or is
// not text, in which case whatever `record` kept must be dropped.
Result<int> readExportRecords(const QString& path,
                              const std::function<void(int number, const QString& line)>& record);

// Whether a line of the export file counts as a client record for the record loop: only lines of
// more than one character do.
inline bool isRecordLine(QStringView line)
{
    return line.size() > 1;
}

// ---- Splitting a line into fields ---------------------------------------------------------------

struct SplitExportLine {
    // Fields 1..k of the line at index 0..k-1; always at least one. A lone-quote field stands here
    // as empty text.
    QStringList fields;
    // Index in `fields` of the first lone-quote field (a field of nothing but one double quote),
    // which cannot be read as a quoted field; -1 when the line has none.
    qsizetype firstLoneQuote = -1;

    bool isValid() const { return firstLoneQuote < 0; }
};

// Splits one line at every comma. Nothing is escaped: a comma always ends a field, also between
// quotes, and quotes inside a field are kept. A field beginning with a double quote is a quoted
// field and loses its first and its last character, whatever that last character is. So a line
// has exactly one field more than it has commas.
SplitExportLine splitExportLine(QStringView recordLine);

// The identification text that names the record in `recordLine` to the user: the template with
// every "<<F" + n + ">>" (n in decimal without leading zeros, the letter F in either case) replaced
// by field n, for n from 1 to the number of fields. Other text, and placeholders naming no field,
// stay as they are; field text put in is not searched for placeholders again. A lone-quote field
// gives empty text.
QString identifyRecord(QStringView recordLine, const QString& identifierTemplate);

// ---- Messages about the export file -------------------------------------------------------------

enum class ExportFileProblem {
    NotSpecified,      // no export file is named in the office profile
    Invalid,           // the named file cannot be opened
    NoRecords,         // the file holds no record
    ProfileUnreadable, // the office profile that names the file cannot be read from the store
};

QString exportFileProblemText(ExportFileProblem problem);
QString exportFileProblemTitle(ExportFileProblem problem);

// Why the export file cannot be used. For a profile that cannot be read, `failure` says why in the
// store's own words; for the other problems the problem's text says all there is to say.
struct ExportFileError {
    ExportFileProblem problem = ExportFileProblem::NotSpecified;
    Failure failure;

    // The message and its title as the user sees them.
    QString text() const;
    QString title() const;
};

// The export file named by FPath of the office profile. When none is named, or the profile cannot
// be read, returns nullopt and sets *error (when given) to why.
std::optional<QString> configuredExportFile(Store& store, ExportFileError* error);

// Reads the export file named by FPath of the office profile. When no file is named, the profile
// or the file cannot be read, returns nullopt and sets *error (when given) to why.
std::optional<QStringList> openExportFile(Store& store, ExportFileError* error);

// The message shown when a record line holds a field that cannot be split.
QString malformedRecordMessage();
