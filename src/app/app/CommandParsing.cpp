/*
 * Holds what the commands share: output, usage errors, argument parsing, opening the store and
 * reading number lists. A command adds its options to a parser, calls parseArguments(), checks the
 * outcome, and only then reads values or hands the parser to openStore(). Failures are printed
 * here and come back as a status or false, so the caller only has to return. The two list readers
 * print nothing and leave the wording to their caller.
 */
#include "CommandParsing.h"

#include "common/AppContext.h"
#include "store/Settings.h"
#include "store/StoreFile.h"
#include "store/StoreLocation.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <cstdio>

using namespace Qt::StringLiterals;

void printOut(const QString& text)
{
    // The text is written as data, not as a format, so a percent sign in a name comes out
    // unchanged. No line break is added; callers append their own.
    std::fputs(qUtf8Printable(text), stdout);
}

void printError(const QString& text)
{
    std::fputs(qUtf8Printable(text + u'\n'), stderr);
}

QString escapedForTerminal(const QString& name)
{
    // The marks that reorder text on screen, so that what shows is not what is stored.
    static const QString directionMarks =
        u"\u061C\u200E\u200F\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069"_s;
    QString shown;
    shown.reserve(name.size());
    // The loop goes by UTF-16 units. The halves of a surrogate pair match none of the cases and
    // are copied one after the other, so characters such as emoji stay whole.
    for (const QChar c : name) {
        const QChar::Category category = c.category();
        if (c == u'\\')
            shown += u"\\\\"_s;
        else if (c == u'\n')
            shown += u"\\n"_s;
        else if (c == u'\r')
            shown += u"\\r"_s;
        else if (c == u'\t')
            shown += u"\\t"_s;
        else if (category == QChar::Other_Control && c.unicode() <= 0xFF)
            shown += u"\\x"_s + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
        else if (category == QChar::Other_Control || category == QChar::Separator_Line ||
                 category == QChar::Separator_Paragraph || directionMarks.contains(c))
            shown += u"\\u"_s + QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0');
        else
            shown += c;
    }
    return shown;
}

namespace {

QString helpPointer(const QString& command)
{
    // For "backup" this gives 'quillmere backup --help', for an empty command 'quillmere --help'.
    return u"Try 'quillmere %1--help'."_s.arg(command.isEmpty() ? QString() : command + u' ');
}

// A whole number from 1; nullopt when the text is not one or does not fit an int.
std::optional<int> parseCount(const QString& text)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    if (!ok || number < 1)
        return std::nullopt;
    return number;
}

} // namespace

int usageError(const QString& command, const QString& text)
{
    printError(text + u' ' + helpPointer(command));
    return exitUsage;
}

const QCommandLineOption& storeOption()
{
    // One shared object serves both the parser setup and the later lookups in openStore(), so the
    // two cannot drift apart.
    static const QCommandLineOption option(
        u"store"_s,
        u"Use the store at <location> for this run, a file or a postgresql:// address; the saved "
        "setting stays as it is."_s,
        u"location"_s);
    return option;
}

ParseOutcome parseArguments(QCommandLineParser& parser, const QStringList& arguments,
                            const QString& command)
{
    // The parser must already hold the command's own options, as parsing happens right here.
    const QCommandLineOption help = parser.addHelpOption();
    // parse() reports errors back instead of ending the process as process() would. It is tested
    // before the help option, so an unknown option next to --help is still a usage error.
    if (!parser.parse(arguments)) {
        printError(parser.errorText());
        printError(helpPointer(command));
        return {false, exitUsage};
    }
    if (parser.isSet(help)) {
        printOut(parser.helpText());
        return {false, exitSuccess};
    }
    return {true, exitSuccess};
}

bool openStore(AppContext& context, const QCommandLineParser& parser, Store::Access access)
{
    // What to do instead, as no window follows to choose a store in.
    const QString howToChoose =
        u"Name a store with --store PATH, or start quillmere once without a command and choose "
        "one in its Userinfo window."_s;
    const bool given = parser.isSet(storeOption());
    const QString path = given ? absoluteStoreLocation(parser.value(storeOption()))
                               : readSetting(configSection, dataPathValue);
    if (path.isEmpty()) {
        printError(u"No store is set. "_s + howToChoose);
        return false;
    }

    // Most commands only read: the store is opened read-only, so nothing of it changes (a store
    // without a profile row keeps none) and a store on read-only media serves as well.
    context.setStoreAccess(access);
    // Must come before the store is opened below, as must the access mode.
    if (given)
        context.useStoreForThisRun(path);
    // The store is opened only if the check passes. Both steps leave their failure in the same
    // variable, so the messages below serve either one.
    Result<void> opened = checkStore(path);
    if (opened)
        opened = context.openStore(path);
    if (opened)
        return true;

    // The form for display is used in both messages instead of the raw location.
    const QString file = shownStoreLocation(path);
    if (opened.failure().isStoreBusy()) {
        printError(u"The store %1 is in use by another program, which keeps it locked. Try again "
                   "when that program has finished with it."_s.arg(file));
    } else {
        printError(u"The store %1 cannot be used: %2\n%3"_s.arg(
            file, opened.failure().message,
            given ? howToChoose : u"It is the store saved in the settings. "_s + howToChoose));
    }
    return false;
}

std::optional<QList<int>> parseAnswerList(const QString& text)
{
    QList<int> numbers;
    // Empty items are kept by the split and refused by parseCount(), so an empty text, "2,,3" and
    // "2," are not lists, while spaces around a number are allowed.
    for (const QString& item : text.split(u',')) {
        const std::optional<int> number = parseCount(item);
        if (!number)
            return std::nullopt;
        numbers << *number;
    }
    return numbers;
}

std::optional<QList<RecordRange>> parseRecordList(const QString& text)
{
    QList<RecordRange> ranges;
    for (const QString& item : text.split(u',')) {
        if (!item.contains(u'-')) {
            const std::optional<int> number = parseCount(item);
            if (!number)
                return std::nullopt;
            ranges.append({*number, *number});
            continue;
        }
        const std::optional<int> first = parseCount(item.section(u'-', 0, 0));
        // Takes everything after the first dash, so "1-2-3" leaves "2-3", which is no number and
        // is refused. An open range such as "3-" fails the same way.
        const std::optional<int> last = parseCount(item.section(u'-', 1));
        // A range that runs backwards, such as "4-1", is refused rather than turned round; "5-5"
        // is the same as "5".
        if (!first || !last || *last < *first)
            return std::nullopt;
        ranges.append({*first, *last});
    }
    return ranges;
}
