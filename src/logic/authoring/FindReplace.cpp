#include "authoring/FindReplace.h"

#include "authoring/EditedText.h"
#include "store/ContractTypeTables.h"
#include "store/Store.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Characters of the line shown on either side of a hit before it is cut short.
constexpr qsizetype lineContext = 40;

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// A text with every line break as a single line feed, and where each of its characters stands in
// the text it was made from (one more entry for the end). Texts without CR keep their positions.
struct PlainText {
    QString text;
    std::vector<qsizetype> origin; // empty when every position is its own

    qsizetype originOf(qsizetype position) const
    {
        return origin.empty() ? position : origin[std::size_t(position)];
    }
};

PlainText plainText(const QString& text)
{
    if (!text.contains(u'\r'))
        return {text, {}};
    PlainText plain;
    plain.text.reserve(text.size());
    plain.origin.reserve(std::size_t(text.size()) + 1);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        plain.origin.push_back(i);
        if (c == u'\r') {
            plain.text.append(u'\n');
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else {
            plain.text.append(c);
        }
    }
    plain.origin.push_back(text.size());
    return plain;
}

bool wholeWordAt(const QString& text, qsizetype position, qsizetype length)
{
    if (length == 0)
        return false;
    if (isWordCharacter(text.at(position)) && position > 0 &&
        isWordCharacter(text.at(position - 1)))
        return false;
    const qsizetype end = position + length;
    if (isWordCharacter(text.at(end - 1)) && end < text.size() && isWordCharacter(text.at(end)))
        return false;
    return true;
}

// Whether the store's comparison without regard to case (A to Z only) finds every place where
// `c` matches when case is ignored: true for characters below 128 except k, s and i, which the
// Kelvin sign, the long s and the dotted capital I match as well.
bool storeFoldsAlike(QChar c)
{
    const char16_t code = c.unicode();
    if (code >= 128)
        return false;
    const char16_t lower = code >= u'A' && code <= u'Z' ? char16_t(code + 32) : code;
    return lower != u'k' && lower != u's' && lower != u'i';
}

// The part of the find text (every line break a line feed) that the store looks for in a row
// before the row is read: one that every text holding a hit holds as it is stored. Each line of
// the find text stands whole in such a text, the longest picking the fewest rows; ignoring case,
// only the longest run of characters that the store compares alike (storeFoldsAlike()). Empty
// when none is left: then every row is read.
QString storeProbe(const QString& find, bool matchCase)
{
    QString best;
    for (const QString& line : find.split(u'\n')) {
        if (matchCase) {
            if (line.size() > best.size())
                best = line;
            continue;
        }
        qsizetype start = 0;
        for (qsizetype i = 0; i <= line.size(); ++i) {
            if (i < line.size() && storeFoldsAlike(line.at(i)))
                continue;
            if (i - start > best.size())
                best = line.sliced(start, i - start);
            start = i + 1;
        }
    }
    // The store looks for the probe by skipping to each place where its first character stands,
    // and then compares from there: a first letter or space stands everywhere in prose, a sign or
    // digit rarely. The probe then starts at its first sign or digit, as long as three
    // characters are left from there.
    for (qsizetype i = 0; i + 3 <= best.size(); ++i) {
        const QChar c = best.at(i);
        if (!c.isLetter() && !c.isSpace())
            return best.sliced(i);
    }
    return best;
}

// The find text as a match compares it: every line break a line feed.
QString plainFind(const QString& find)
{
    return textForEditing(find);
}

QList<TextSpan> spansIn(const QString& text, const QString& find, const FindOptions& options)
{
    QList<TextSpan> spans;
    if (find.isEmpty() || text.size() < find.size())
        return spans;
    const Qt::CaseSensitivity sensitivity =
        options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Quick refusal of the common text that holds no hit at all, before any copy is made.
    const QString probe = find.contains(u'\n') ? find.first(find.indexOf(u'\n')) : find;
    if (!probe.isEmpty() && !text.contains(probe, sensitivity))
        return spans;
    const PlainText plain = plainText(text);
    qsizetype from = 0;
    while (from <= plain.text.size() - find.size()) {
        const qsizetype at = plain.text.indexOf(find, from, sensitivity);
        if (at < 0)
            break;
        if (options.wholeWords && !wholeWordAt(plain.text, at, find.size())) {
            from = at + 1;
            continue;
        }
        const qsizetype start = plain.originOf(at);
        spans.append({start, plain.originOf(at + find.size()) - start});
        from = at + find.size();
    }
    return spans;
}

QString answerPlace(const TextHit& hit, const QString& what)
{
    return u"question %1, answer %2's %3"_s.arg(QString::number(hit.forder),
                                                QString::number(hit.answer), what);
}

bool isLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// Part of a stored text as one line: line breaks become "↵".
QString shownLine(const QString& text)
{
    QString line = textForEditing(text);
    line.replace(u'\n', u'\u21b5');
    return line;
}

// The text a replacement stores: line breaks as CR LF.
QString storedReplacement(const QString& replacement)
{
    return textForStoring(replacement);
}

using TextKey = std::tuple<QString, int, TypeTextColumn, int>;

TextKey keyOf(const TextHit& hit)
{
    return {hit.type, hit.forder, hit.column, hit.answer};
}

// What Check says of a finding, without where in the text it lies, which a replacement before it
// moves.
auto findingIdentity(const ContractFinding& finding)
{
    return std::make_tuple(finding.kind, finding.place, finding.question, finding.answer,
                           finding.message);
}

} // namespace

QList<TextSpan> findInText(const QString& text, const FindOptions& options)
{
    return spansIn(text, plainFind(options.find), options);
}

QString hitPlaceText(const TextHit& hit)
{
    switch (hit.column) {
    case TypeTextColumn::Question:
        return u"question %1"_s.arg(hit.forder);
    case TypeTextColumn::Caption:
        return answerPlace(hit, u"caption"_s);
    case TypeTextColumn::AnswerText:
        return answerPlace(hit, u"text"_s);
    case TypeTextColumn::Body:
        break;
    }
    return hit.forder == 0 ? u"opening text"_s : u"body text after question %1"_s.arg(hit.forder);
}

HitLine hitLine(const TextHit& hit, const QString& replacement)
{
    const QString& text = hit.text;
    const qsizetype hitEnd = hit.span.position + hit.span.length;
    qsizetype lineStart = hit.span.position;
    while (lineStart > 0 && !isLineBreak(text.at(lineStart - 1)))
        --lineStart;
    qsizetype lineEnd = hitEnd;
    while (lineEnd < text.size() && !isLineBreak(text.at(lineEnd)))
        ++lineEnd;

    QString lead = text.sliced(lineStart, hit.span.position - lineStart);
    if (lead.size() > lineContext)
        lead = u"\u2026"_s + lead.right(lineContext);
    QString tail = text.sliced(hitEnd, lineEnd - hitEnd);
    if (tail.size() > lineContext)
        tail = tail.left(lineContext) + u"\u2026"_s;
    lead = shownLine(lead);
    tail = shownLine(tail);
    const QString found = shownLine(text.sliced(hit.span.position, hit.span.length));
    const QString put = shownLine(storedReplacement(replacement));

    HitLine line;
    line.before = lead + found + tail;
    line.marked = {lead.size(), found.size()};
    line.after = lead + put + tail;
    line.replaced = {lead.size(), put.size()};
    return line;
}

Result<QList<TextHit>> findInContractTypes(Store& store, const QStringList& types,
                                           const FindOptions& options,
                                           const TypeSearched& typeSearched)
{
    const QString find = plainFind(options.find);
    if (find.isEmpty())
        return QList<TextHit>();
    const QString probe = storeProbe(find, options.matchCase);
    QList<TextHit> all;
    // Each row comes with only the texts that hold the probe; the others, which hold no hit,
    // come as Null.
    const Result<void> read = readRowsContaining(
        store, types, probe, options.matchCase,
        [&](const QString& type, const QList<ContractTypeRow>& rows) {
            QList<TextHit> hits;
            const auto search = [&](const ContractTypeRow& row, TypeTextColumn column,
                                    int answer, const NullableText& text) {
                if (!text)
                    return;
                for (const TextSpan& span : spansIn(*text, find, options))
                    hits.append({type, row.forder, column, answer, *text, span});
            };
            for (const ContractTypeRow& row : rows) {
                // The opening row holds only the opening text.
                if (row.forder != 0) {
                    search(row, TypeTextColumn::Question, 0, row.fquests);
                    for (int answer = 1; answer <= maxAnswers; ++answer) {
                        const std::size_t index = std::size_t(answer - 1);
                        search(row, TypeTextColumn::Caption, answer, row.fansw[index]);
                        search(row, TypeTextColumn::AnswerText, answer, row.ftext[index]);
                    }
                }
                search(row, TypeTextColumn::Body, 0, row.fend);
            }
            if (typeSearched)
                typeSearched(type, hits);
            all << hits;
        });
    if (!read)
        return read.failure();
    return all;
}

Result<ReplaceSummary> replaceHits(Store& store, const QList<TextHit>& hits,
                                   const QString& replacement)
{
    const QString put = storedReplacement(replacement);

    // The hits of each text, in the order in which their texts first come.
    std::map<TextKey, qsizetype> textIndex;
    QList<QList<TextHit>> perText;
    for (const TextHit& hit : hits) {
        const auto [place, added] = textIndex.try_emplace(keyOf(hit), perText.size());
        if (added)
            perText.append(QList<TextHit>());
        perText[place->second].append(hit);
    }

    QList<TextRewrite> rewrites;
    for (QList<TextHit>& textHits : perText) {
        std::sort(textHits.begin(), textHits.end(), [](const TextHit& a, const TextHit& b) {
            return a.span.position < b.span.position;
        });
        // A hit that overlaps the one before it, or was read from another reading of the text,
        // is left out.
        QList<TextHit> kept;
        for (const TextHit& hit : std::as_const(textHits)) {
            const bool overlaps =
                !kept.isEmpty() && (hit.text != kept.constLast().text ||
                                    hit.span.position < kept.constLast().span.position +
                                                            kept.constLast().span.length);
            if (!overlaps && hit.span.position + hit.span.length <= hit.text.size())
                kept.append(hit);
        }
        textHits = kept;
        const TextHit& first = textHits.constFirst();
        QString written = first.text;
        for (auto hit = textHits.crbegin(); hit != textHits.crend(); ++hit)
            written.replace(hit->span.position, hit->span.length, put);
        rewrites.append({first.type, first.forder, first.column, first.answer, first.text,
                         written.isEmpty() ? NullableText() : NullableText(written)});
    }

    // Check's findings before, on the types about to change.
    QStringList types;
    for (const TextRewrite& rewrite : std::as_const(rewrites)) {
        if (!types.contains(rewrite.type))
            types << rewrite.type;
    }
    std::map<QString, QList<ContractFinding>> before;
    for (const QString& type : std::as_const(types)) {
        const Result<QList<ContractFinding>> findings = checkContractType(store, type);
        before[type] = findings.valueOr({});
    }

    const Result<QList<RewriteOutcome>> outcomes = rewriteContractTypeTexts(store, rewrites);
    if (!outcomes)
        return outcomes.failure();

    ReplaceSummary summary;
    for (qsizetype i = 0; i < rewrites.size(); ++i) {
        const RewriteOutcome outcome = outcomes->at(i);
        const QList<TextHit>& textHits = perText.at(i);
        if (outcome == RewriteOutcome::Written) {
            summary.replaced += int(textHits.size());
            if (!summary.changedTypes.contains(rewrites.at(i).type))
                summary.changedTypes << rewrites.at(i).type;
            continue;
        }
        const QString reason =
            outcome == RewriteOutcome::TooLong
                ? u"would be longer than the %1 characters it can hold; left as it is"_s.arg(
                      typeTextColumnWidth(rewrites.at(i).column).value_or(0))
                : u"changed meanwhile; search again"_s;
        for (const TextHit& hit : textHits)
            summary.refused.append({hit, outcome, reason});
    }

    for (const QString& type : std::as_const(summary.changedTypes)) {
        const Result<QList<ContractFinding>> after = checkContractType(store, type);
        if (!after)
            continue;
        // A finding counts as new when Check now makes it more often than it did before.
        QList<ContractFinding> earlier = before[type];
        for (const ContractFinding& finding : *after) {
            const auto same = std::find_if(earlier.begin(), earlier.end(),
                                           [&](const ContractFinding& old) {
                                               return findingIdentity(old) ==
                                                      findingIdentity(finding);
                                           });
            if (same != earlier.end()) {
                earlier.erase(same);
                continue;
            }
            summary.newFindings.append({type, finding});
        }
    }
    return summary;
}

QString replaceSummaryText(const ReplaceSummary& summary)
{
    QString text = summary.replaced == 1 ? u"1 replacement"_s
                                         : u"%1 replacements"_s.arg(summary.replaced);
    const qsizetype types = summary.changedTypes.size();
    text += types == 1 ? u" in 1 contract type."_s : u" in %1 contract types."_s.arg(types);
    if (!summary.refused.isEmpty())
        text += u" %1 not replaced."_s.arg(summary.refused.size());
    return text;
}
