/*
 * Finds the field placeholders of a contract text and replaces them with a record's fields.
 * scanPlaceholders() turns the text into a list of spans, reading each number through
 * placeholderNumber(); fillPlaceholders() and filledLength() then walk those spans, one building
 * the text and the other only counting. Spans hold positions, not text, so they are valid only for
 * the text they were scanned from.
 */
#include "generation/Placeholders.h"

#include <QStringList>

using namespace Qt::StringLiterals;

std::optional<int> placeholderNumber(QStringView numberCharacters)
{
    // Only blanks may surround the digits; a tab or any other character makes it no number.
    qsizetype first = 0;
    while (first < numberCharacters.size() && numberCharacters[first] == u' ')
        ++first;
    qsizetype last = numberCharacters.size();
    while (last > first && numberCharacters[last - 1] == u' ')
        --last;
    const QStringView digits = numberCharacters.sliced(first, last - first);
    // Nine digits at most keep the value at 999,999,999, which fits an int, so the sum below
    // cannot overflow.
    if (digits.isEmpty() || digits.size() > 9)
        return std::nullopt;
    int number = 0;
    for (const QChar c : digits) {
        // Only ASCII digits pass; QChar::isDigit() would let in digits of other scripts, for which
        // subtracting '0' gives wrong values.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        number = number * 10 + (c.unicode() - u'0');
    }
    return number;
}

QList<PlaceholderSpan> scanPlaceholders(QStringView text)
{
    QList<PlaceholderSpan> spans;
    qsizetype from = 0;
    while (true) {
        const qsizetype opening = text.indexOf(u"<<F", from);
        if (opening < 0)
            break;
        PlaceholderSpan span;
        span.start = opening;
        const qsizetype closing = text.indexOf(u">>", opening);
        if (closing < 0) {
            span.closed = false;
            span.length = text.size() - opening;
            span.numberStart = opening + 3;
            spans.append(span);
            break;
        }
        span.length = closing + 2 - opening;
        span.numberStart = opening + 3;
        // In "<<F6>>" the closing is 4 after the opening, so one character is read. "<<F123>>"
        // reads "12" and gives field 12. "<<F>>" reads its own ">>", which is no number but still
        // lies inside the text.
        span.numberLength = closing - opening == 4 ? 1 : 2;
        span.field = placeholderNumber(text.sliced(span.numberStart, span.numberLength));
        spans.append(span);
        // Inserted text is never searched: the search goes on right after the span.
        from = closing + 2;
    }
    return spans;
}

QString fillPlaceholders(const QString& text, std::span<const QString> recordFields,
                         bool exportConfigured)
{
    if (text.isEmpty() || text == u" "_s)
        return {};
    return fillPlaceholders(text, scanPlaceholders(text), recordFields, exportConfigured);
}

QString fillPlaceholders(const QString& text, const QList<PlaceholderSpan>& spans,
                         std::span<const QString> recordFields, bool exportConfigured)
{
    if (text.isEmpty() || text == u" "_s)
        return {};

    const QStringView view(text);
    QString result;
    qsizetype copied = 0; // start of the text not copied to the result yet
    for (const PlaceholderSpan& span : spans) {
        // A "<<F" without ">>" and everything after it stay as they are.
        if (!span.closed)
            break;
        // For "A<<F1>>B" and field "x", this copies "A", the field adds "x", `copied` becomes 7
        // and the rest adds "B".
        result += view.sliced(copied, span.start - copied);
        // The test for at least 1 must come before the cast and the index, as 0 would otherwise
        // wrap. A number without a field adds nothing, yet its span is still skipped.
        if (exportConfigured && span.field && *span.field >= 1 &&
            std::size_t(*span.field) <= recordFields.size())
            result += recordFields[std::size_t(*span.field - 1)];
        copied = span.start + span.length;
    }
    // A closed span ends at position 5 or later, so 0 means that nothing was replaced.
    if (copied == 0)
        return text;
    result += view.sliced(copied);
    return result;
}

qsizetype filledLength(const QString& text, std::span<const QString> recordFields,
                       bool exportConfigured)
{
    if (text.isEmpty() || text == u" "_s)
        return 0;
    return filledLength(text, scanPlaceholders(text), recordFields, exportConfigured);
}

// Must follow the same rules as fillPlaceholders(), or the length would not match the text.
// "A<<F1>>B" with field "x" counts 8 - 6 + 1 = 3.
qsizetype filledLength(const QString& text, const QList<PlaceholderSpan>& spans,
                       std::span<const QString> recordFields, bool exportConfigured)
{
    if (text.isEmpty() || text == u" "_s)
        return 0;
    qsizetype length = text.size();
    for (const PlaceholderSpan& span : spans) {
        if (!span.closed)
            break;
        length -= span.length;
        if (exportConfigured && span.field && *span.field >= 1 &&
            std::size_t(*span.field) <= recordFields.size())
            length += recordFields[std::size_t(*span.field - 1)].size();
    }
    return length;
}

QString placeholderHelpText()
{
    return QStringList{u"Enter any text that you wish.  To insert the data from a field of the "
                       "export file, type the following: "_s,
                       u"     1. <<F "_s, u"     2. the number of the field you want to insert"_s,
                       u"     3. >>"_s,
                       u"For example, to insert the sixth field in the file, type '<<F6>>'"_s}
        .join(u'\n');
}
