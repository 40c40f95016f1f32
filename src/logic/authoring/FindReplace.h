#pragma once

#include "authoring/ContractCheck.h"
#include "store/ContractTypeTexts.h"
#include "store/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Store;

// Find and replace across the texts of contract types: the questions, the answers' captions and
// contract texts, the opening text and the body text after each question. Saved contracts, the
// office profile and the export file are never searched.
//
// A stored text breaks its lines with CR LF, the editors' boxes with a line feed; a match ignores
// the difference, so a phrase typed over two lines is found in the text as stored. After a match
// the search goes on behind it, so hits never overlap ("aa" is found once in "aaa").

struct FindOptions {
    QString find;        // what to look for; nothing is found for an empty text
    QString replacement; // what a hit becomes; line feeds are stored as CR LF
    bool matchCase = false;
    bool wholeWords = false; // a hit that starts or ends with a letter or digit is not part of
                             // a longer word

    friend bool operator==(const FindOptions&, const FindOptions&) = default;
};

// A span of a text: where it starts and how many characters it takes.
struct TextSpan {
    qsizetype position = 0;
    qsizetype length = 0;

    friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

// Where `options.find` is in `text`, in order, positions and lengths counted in `text` as given
// (a CR LF that a line feed of the find text matched counts as two characters).
QList<TextSpan> findInText(const QString& text, const FindOptions& options);

// One hit in one text of a contract type.
struct TextHit {
    QString type; // as the store spells it
    int forder = 0;
    TypeTextColumn column = TypeTextColumn::Body;
    int answer = 0; // 1..7 for captions and answer texts
    QString text;   // the whole text as read, CR LF as stored
    TextSpan span;  // the hit in `text`

    friend bool operator==(const TextHit&, const TextHit&) = default;
};

// "question 3", "question 3, answer 2's caption", "question 3, answer 2's text", "opening text",
// "body text after question 4".
QString hitPlaceText(const TextHit& hit);

// The line of a hit as a list shows it: the line (or lines) the hit stands on, cut short around
// it with "…" when long, line breaks inside shown as "↵"; where the hit is in it; and the same
// line with the replacement in its place.
struct HitLine {
    QString before;
    TextSpan marked;
    QString after;
    TextSpan replaced;
};
HitLine hitLine(const TextHit& hit, const QString& replacement);

// Every hit in the contract types `types`, type by type in the order given, each type read by one
// statement. `typeSearched`, when given, receives the hits of each type as soon as it has been
// searched (also none), so that a window can list them as they come.
using TypeSearched = std::function<void(const QString& type, const QList<TextHit>& hits)>;
Result<QList<TextHit>> findInContractTypes(Store& store, const QStringList& types,
                                           const FindOptions& options,
                                           const TypeSearched& typeSearched = {});

// A hit that was not replaced, and why in a few words ("changed meanwhile; search again").
struct RefusedHit {
    TextHit hit;
    RewriteOutcome outcome = RewriteOutcome::ChangedMeanwhile;
    QString reason;
};

// A finding of Check on a type that a replacement changed.
struct TypeFinding {
    QString type;
    ContractFinding finding;
};

struct ReplaceSummary {
    int replaced = 0;         // hits replaced
    QStringList changedTypes; // types of which a text was written, in the order of the hits
    QList<RefusedHit> refused;
    // Check's findings on the changed types that it did not make before the replacement.
    QList<TypeFinding> newFindings;
};

// Replaces `hits` (as found by findInContractTypes(); a hit overlapping an earlier one of the same
// text is left out) with `replacement`, in one transaction across all types
// (rewriteContractTypeTexts()): a text that another workstation changed since it was read, or
// that would grow past its column's width, is left whole and its hits are refused. Then Check
// runs on the changed types. A failure means that nothing was written.
Result<ReplaceSummary> replaceHits(Store& store, const QList<TextHit>& hits,
                                   const QString& replacement);

// "3 replacements in 2 contract types." and a line per refused hit.
QString replaceSummaryText(const ReplaceSummary& summary);
