#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <span>

// Field placeholders in contract text: "<<F", the field number, ">>" ("<<F6>>" stands for the sixth
// field of the client record). The letters match exactly; "<<f6>>" is ordinary text.

// The field number read from the characters after "<<F": one or two characters, blanks around
// the digits ignored. nullopt when they are not a whole number (no digit, a letter, a sign,
// more than nine digits).
std::optional<int> placeholderNumber(QStringView numberCharacters);

// One placeholder of a text, as the filling reads it.
struct PlaceholderSpan {
    qsizetype start = 0;  // position of its "<<F"
    qsizetype length = 0; // up to and with the first ">>" after it; to the end when there is none
    bool closed = true;   // false: no ">>" follows, so the filling stops here
    // The characters the number is read from: the one character before the ">>" when there is
    // only one, otherwise the first two after "<<F". Empty in a span that is not closed.
    qsizetype numberStart = 0;
    qsizetype numberLength = 0;
    std::optional<int> field; // the field number those characters give, if any

    // Characters between the number characters and the ">>", which the filling replaces as well.
    // In "<<F>>" the number characters are the ">>" itself, and nothing lies between.
    qsizetype ignoredLength() const
    {
        const qsizetype between = start + length - 2 - numberStart - numberLength;
        return closed && between > 0 ? between : 0;
    }
};

// The placeholders of `text` in order, found exactly as fillPlaceholders() finds them: the search
// goes on after each span, and a "<<F" without ">>" after it is the last span (not closed).
QList<PlaceholderSpan> scanPlaceholders(QStringView text);

// Replaces every placeholder of `text` and returns the result.
// - An empty text and a text of exactly one blank give empty text.
// - A placeholder runs from its "<<F" to the first ">>" after it. Its number is the one character
//   before the ">>" when there is only one, otherwise the first two characters after "<<F".
// - With `exportConfigured` the span becomes field n of `recordFields` (field 1 at index 0); a
//   number that names no field (0, too large, not a number) gives empty text. Without it every
//   placeholder is removed.
// - Text put in is never searched again; the search goes on right after it.
// - A "<<F" with no ">>" after it ends the search: it and everything after it stay unchanged.
QString fillPlaceholders(const QString& text, std::span<const QString> recordFields,
                         bool exportConfigured);

// The length of fillPlaceholders(text, recordFields, exportConfigured), counted without making the
// text, so that a text that would fill to gigabytes is found before it is made.
qsizetype filledLength(const QString& text, std::span<const QString> recordFields,
                       bool exportConfigured);

// The same two for a text whose placeholders scanPlaceholders() has found already (`spans`), so
// that a text filled for record after record is searched once.
QString fillPlaceholders(const QString& text, const QList<PlaceholderSpan>& spans,
                         std::span<const QString> recordFields, bool exportConfigured);
qsizetype filledLength(const QString& text, const QList<PlaceholderSpan>& spans,
                       std::span<const QString> recordFields, bool exportConfigured);

// How to type a placeholder, as the "?" buttons beside boxes that take placeholders explain it
// (shown titled placeholderHelpTitle, OK only, no icon).
QString placeholderHelpText();
inline const QString placeholderHelpTitle = QStringLiteral("Help");
