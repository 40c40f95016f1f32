/*
 * Finds a text in contract types and replaces the hits, or only lists them in a dry run. The
 * options are checked before the store is opened; then the types to search are settled, the hits
 * are collected and printed, and that same list of hits is handed on for replacement. What could
 * not be replaced and what new findings arose is reported last, and the exit status sums up the
 * run.
 */
#include "CommandParsing.h"
#include "Commands.h"
#include "ConsoleUiServices.h"
#include "authoring/FindReplace.h"
#include "common/AppContext.h"
#include "store/StoreFile.h"

#include <QCommandLineParser>
#include <QDir>

using namespace Qt::StringLiterals;

namespace {

const QString command = u"replace"_s;

// The contract types to search as the store spells them: those named, or all. Prints why and
// returns nullopt when a named type is not in the store or the types cannot be read.
std::optional<QStringList> typesToSearch(Store& store, const QStringList& named)
{
    // An empty list means that no --type was given, which selects every type the store lists.
    if (named.isEmpty()) {
        const Result<QStringList> types = listContractTypes(store);
        if (!types) {
            printError(u"The contract types cannot be read: %1"_s.arg(types.failure().message));
            return std::nullopt;
        }
        return *types;
    }
    QStringList types;
    for (const QString& name : named) {
        // The lookup has three outcomes: it failed, it worked but found no such type, or it gives
        // the name as stored. The first two end the command, so one bad name stops the whole
        // search rather than narrowing it.
        const Result<std::optional<QString>> found = findContractType(store, name);
        if (!found) {
            printError(u"The contract type \"%1\" could not be looked up: %2"_s.arg(
                escapedForTerminal(name), found.failure().message));
            return std::nullopt;
        }
        if (!*found) {
            printError(u"There is no contract type \"%1\" in the store."_s.arg(
                escapedForTerminal(name)));
            return std::nullopt;
        }
        // Duplicates are dropped after the lookup, on the stored name. Two --type values that
        // resolve to the same type therefore have it searched once, and its hits are not listed
        // twice.
        if (!types.contains(**found))
            types << **found;
    }
    return types;
}

// Builds the output line for one hit from its line before and after the replacement. It only
// computes text, so it serves the dry run and the real run alike.
QString hitLineText(const TextHit& hit, const QString& replacement)
{
    const HitLine line = hitLine(hit, replacement);
    return u"%1: %2: %3 -> %4\n"_s.arg(escapedForTerminal(hit.type), hitPlaceText(hit),
                                       escapedForTerminal(line.before),
                                       escapedForTerminal(line.after));
}

} // namespace

int replaceCommand(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Finds a text in the contract types (questions, answer captions and texts, the opening "
        "text and the body text after each question) and replaces every hit, all in one "
        "transaction after the day's copy of the store. Prints one line per hit, \"type: place: "
        "line before -> line after\". A line break in a text matches a line break however it is "
        "stored. A text changed at another workstation meanwhile, or a caption that would grow "
        "past its 150 characters, is left as it is and said so. Then Check runs on the changed "
        "types and prints any new finding. Exits with 0 when hits were replaced, 1 when nothing "
        "was found or a hit was not replaced, 2 on wrong arguments."_s);
    parser.addPositionalArgument(u"replace"_s, QString(), u"replace"_s);
    parser.addOption(storeOption());
    const QCommandLineOption findOption(u"find"_s, u"The text to find."_s, u"text"_s);
    const QCommandLineOption replaceOption(u"replace"_s, u"What each hit becomes (may be empty)."_s,
                                           u"text"_s);
    const QCommandLineOption typeOption(
        u"type"_s, u"Search only the contract type <name>; may be given more than once "
                   "(default: all)."_s,
        u"name"_s);
    const QCommandLineOption matchCaseOption(u"match-case"_s,
                                             u"Letter case must match (default: ignored)."_s);
    const QCommandLineOption wholeWordsOption(
        u"whole-words"_s, u"A hit must not be part of a longer word."_s);
    const QCommandLineOption dryRunOption(u"dry-run"_s,
                                          u"Print the hits and change nothing."_s);
    parser.addOptions(
        {findOption, replaceOption, typeOption, matchCaseOption, wholeWordsOption, dryRunOption});
    const ParseOutcome outcome = parseArguments(parser, arguments, command);
    if (!outcome.proceed)
        return outcome.status;
    // Only the command name itself may be positional. A stray word, such as the second half of an
    // unquoted text to find, is refused here.
    if (parser.positionalArguments().size() != 1)
        return usageError(command, u"replace takes no arguments besides its options."_s);
    if (!parser.isSet(findOption) || parser.value(findOption).isEmpty())
        return usageError(command, u"replace needs --find and the text to find."_s);
    // Tests whether the option is present, not whether its value is empty, because an empty
    // replacement is valid and deletes each hit.
    if (!parser.isSet(replaceOption))
        return usageError(command, u"replace needs --replace and the text to put in its place "
                                   "(--replace \"\" removes it)."_s);
    // The parser's value() returns the last value given, so a repeated option would silently drop
    // the earlier text. --type is left out of this check because it may be repeated.
    if (parser.values(findOption).size() > 1 || parser.values(replaceOption).size() > 1)
        return usageError(command, u"--find and --replace are given once each."_s);

    // The values are matched to the fields by position. The last two are both booleans, so
    // swapping them would still compile but exchange the meaning of the two options.
    const FindOptions options{parser.value(findOption), parser.value(replaceOption),
                              parser.isSet(matchCaseOption), parser.isSet(wholeWordsOption)};
    const bool dryRun = parser.isSet(dryRunOption);

    ConsoleUiServices ui;
    AppContext context(ui);
    // The daily copy and the notice for its failure are set up before the store is opened. A dry
    // run changes nothing and so asks for no copy.
    if (!dryRun) {
        context.setDailyBackups(true);
        context.setBackupFailureNotice([](const QString& folder, const Failure& why) {
            printError(u"The day's copy of the store could not be made in %1: %2"_s.arg(
                QDir::toNativeSeparators(folder), why.message));
        });
    }
    // A dry run opens the store read-only, which matches its promise to change nothing.
    if (!openStore(context, parser, dryRun ? Store::Access::ReadOnly : Store::Access::ReadWrite))
        return exitFailure;
    const std::optional<QStringList> types =
        typesToSearch(context.store(), parser.values(typeOption));
    if (!types)
        return exitFailure;

    const Result<QList<TextHit>> hits = findInContractTypes(context.store(), *types, options);
    if (!hits) {
        printError(u"The contract types cannot be read: %1"_s.arg(hits.failure().message));
        return exitFailure;
    }
    // The hits are printed before anything is written, so these lines show what is intended.
    // Whether each replacement took place is told only by the messages further down.
    for (const TextHit& hit : *hits)
        printOut(hitLineText(hit, options.replacement));
    // Finding nothing counts as failure in a dry run too, since this test comes before the dry run
    // ends.
    if (hits->isEmpty()) {
        printError(u"Nothing found."_s);
        return exitFailure;
    }
    if (dryRun)
        return exitSuccess;

    const Result<ReplaceSummary> summary =
        replaceHits(context.store(), *hits, options.replacement);
    if (!summary) {
        printError(u"Nothing was replaced: %1"_s.arg(summary.failure().message));
        return exitFailure;
    }
    // A refused hit does not undo the others; each is named with its type, place and reason, and
    // the summary follows.
    for (const RefusedHit& refused : summary->refused) {
        printError(u"Not replaced: %1: %2: %3"_s.arg(escapedForTerminal(refused.hit.type),
                                                     hitPlaceText(refused.hit), refused.reason));
    }
    printOut(replaceSummaryText(*summary) + u'\n');
    for (const TypeFinding& found : summary->newFindings)
        printOut(u"New finding: "_s + findingLine(found.type, found.finding) + u'\n');
    // Success needs at least one replacement and no refusal. With five hits, four replaced and one
    // refused, the result is exitFailure although four texts have changed. New findings do not
    // affect the status.
    return summary->refused.isEmpty() && summary->replaced > 0 ? exitSuccess : exitFailure;
}
