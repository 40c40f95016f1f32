/*
 * Fills spans such as <<F6>> in contract text with the numbered field of a record.
 * fillPlaceholders() finds the spans and copies the text between them, while placeholderNumber()
 * reads the number inside.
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
    // Nine digits are at most 999999999, which fits an int, so the sum below cannot overflow.
    if (digits.isEmpty() || digits.size() > 9)
        return std::nullopt;
    int number = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        number = number * 10 + (c.unicode() - u'0');
    }
    return number;
}

QString fillPlaceholders(const QString& text, std::span<const QString> recordFields,
                         bool exportConfigured)
{
    // Text that is empty or exactly one blank yields nothing; two blanks are kept as they are.
    if (text.isEmpty() || text == u" "_s)
        return {};

    const QStringView view(text);
    QString result;
    qsizetype copied = 0; // start of the text not copied to the result yet
    while (true) {
        const qsizetype opening = view.indexOf(u"<<F", copied);
        if (opening < 0)
            break;
        const qsizetype closing = view.indexOf(u">>", opening);
        if (closing < 0)
            break;
        // From here the span is consumed whatever it holds. Without a configured export, or with a
        // number outside 1 to the field count, nothing takes its place.
        result += view.sliced(copied, opening - copied);
        if (exportConfigured) {
            // In <<F6>> the closing mark is 4 after the opening one, giving the single character
            // "6"; in <<F12>> it is 5 after, giving "12".
            const QStringView numberCharacters =
                view.sliced(opening + 3, closing - opening == 4 ? 1 : 2);
            const std::optional<int> field = placeholderNumber(numberCharacters);
            if (field && *field >= 1 && std::size_t(*field) <= recordFields.size())
                result += recordFields[std::size_t(*field - 1)];
        }
        // The search goes on right after the inserted value, that is after the span.
        copied = closing + 2;
    }
    // A replaced span moves copied to at least 5, so 0 means none was found and the text returns
    // unchanged.
    if (copied == 0)
        return text;
    result += view.sliced(copied);
    return result;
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
