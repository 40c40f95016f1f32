#pragma once

#include "store/Store.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class AppContext;
class QCommandLineOption;
class QCommandLineParser;

// What every command of the program shares: exit statuses, output, the --store option, argument
// parsing with help and usage errors, and the number lists of the options.

// The exit statuses of the program and of each command.
inline constexpr int exitSuccess = 0;
inline constexpr int exitFailure = 1;
inline constexpr int exitUsage = 2;

// Writes text to standard output as it is.
void printOut(const QString& text);

// Writes text and a line break to standard error.
void printError(const QString& text);

// A name as one line of output that a terminal shows as it is: control characters (a line feed,
// an escape sequence's ESC, ...), line separators and the marks that turn text direction become
// "\n", "\t", "\r", "\x1B", "\u202E"; a backslash becomes "\\", so that no name reads as
// another.
QString escapedForTerminal(const QString& name);

// Prints a usage error that points at the help of `command` (the program's own help when empty)
// and returns exitUsage.
int usageError(const QString& command, const QString& text);

// --store <path>: the store file of this run; the saved setting stays as it is.
const QCommandLineOption& storeOption();

// Whether a command goes on after parsing its arguments; when not, the status to exit with (help
// was shown, or the arguments were wrong).
struct ParseOutcome {
    bool proceed = false;
    int status = exitSuccess;
};

// Parses `arguments` with a --help option added. Prints the help, or the parser's error with a
// pointer to the help of `command`, when the command should not go on.
ParseOutcome parseArguments(QCommandLineParser& parser, const QStringList& arguments,
                            const QString& command = {});

// Opens the store named by --store, or by the saved setting, read-only for a command without a
// window unless `access` says otherwise. When that fails, prints which file it tried, why, and how
// to name another; false then.
bool openStore(AppContext& context, const QCommandLineParser& parser,
               Store::Access access = Store::Access::ReadOnly);

// Answer numbers from 1 separated by commas ("2,1,3"); nullopt when the text is not such a list.
std::optional<QList<int>> parseAnswerList(const QString& text);

// A run of record numbers from `first` to `last`, both from 1 and included; first <= last.
struct RecordRange {
    int first = 1;
    int last = 1;
    friend bool operator==(const RecordRange&, const RecordRange&) = default;
};

// Record numbers from 1 separated by commas, each a number or a range ("2,3" or "1-4,8"), as
// ranges in the order given (a lone number n is the range n-n); nullopt when the text is not such
// a list. Nothing is counted out here: a range is only as large as the caller makes it, once it is
// checked against the records there are.
std::optional<QList<RecordRange>> parseRecordList(const QString& text);
